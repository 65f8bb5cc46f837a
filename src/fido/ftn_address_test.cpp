/*
 * Checks the splitting, recognition and parsing of FTN addresses, mostly with tables that pair an
 * input with its expected results. The loops use EXPECT macros, which go on after a failure, and
 * print the input so that the failing row can be found. The recognition and parsing tables do not
 * accept the same texts: "1:23/45,6" is no FTN address to isFtnAddress, yet parseFtnAddress reads
 * point 6 from it. A change to one function therefore needs a look at both tables.
 */
#include "fido/ftn_address.h"

#include <gtest/gtest.h>

#include <string>

namespace jubilot {
namespace {

TEST(FtnAddressParts, SplitAtTheFirstAtSignAndTrim) {
  struct Case {
    const char* in;
    const char* user;
    const char* address;
    const char* node;
  };
  // A second "@" stays in the address part, and the node is cut at the first dot even when two
  // follow the slash. "@" and the empty text must give three empty parts.
  const Case cases[] = {
      {"Hans Muster@1:23/45.6", "Hans Muster", "1:23/45.6", "1:23/45"},
      {" \tHans Muster \t@ 1:23/45 \t", "Hans Muster", "1:23/45", "1:23/45"},
      {"1:23/45.6", "1:23/45.6", "1:23/45.6", "1:23/45"},
      {"a@b@c.d", "a", "b@c.d", "b@c"},
      {"user@example.com", "user", "example.com", "example"},
      {"@", "", "", ""},
      {"", "", "", ""},
      {"x@1:2/3.4.5", "x", "1:2/3.4.5", "1:2/3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(userPart(c.in).str(), c.user) << c.in;
    EXPECT_EQ(addressPart(c.in).str(), c.address) << c.in;
    EXPECT_EQ(nodePart(c.in).str(), c.node) << c.in;
  }
}

TEST(FtnAddressParts, PlainTestsForAtSignAndDot) {
  EXPECT_TRUE(isMailAddress("a@b"));
  EXPECT_FALSE(isMailAddress("1:2/3"));
  EXPECT_TRUE(isPointAddress("1:2/3.4"));
  EXPECT_FALSE(isPointAddress("1:2/3"));
}

TEST(IsFtnAddress, NeedsColonAndSlashAndOnlyDigitsDotsSlashesColons) {
  struct Case {
    const char* in;
    bool ftn;
  };
  // Blanks around the address part are trimmed away before the test, but one inside it, as in
  // "1:23/ 45", is refused. "1:23/45@net" fails because only "net" is examined.
  const Case cases[] = {
      {"Hans Muster@1:23/45.6", true},
      {"1:23/45", true},
      {"  1:23/45  ", true},
      {"Hans@ 1:23/45 ", true},
      {"1:23/ 45", false},
      {"1:23/45,6", false},
      {"23/45", false},
      {"1:2345", false},
      {"user@example.com", false},
      {"1:23/45@net", false},
      {"a@1:23/45@x", false},
      {"1:23/-45", false},
      {"1:23/45a", false},
      {"", false},
      {"Hans@", false},
      {":/", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isFtnAddress(c.in), c.ftn) << c.in;
  }
}

TEST(ParseFtnAddress, FollowsTheFormRules) {
  struct Case {
    const char* in;
    const char* name;
    std::uint16_t zone, net, node, point;
    bool isPoint;
  };
  // Rows with all numbers 0 are refused forms or, like "-1:-23/-45.-6", pieces that each read as
  // 0. Too large values clamp: 70000 becomes 65535. Blanks around a number are accepted here,
  // unlike in isFtnAddress.
  const Case cases[] = {
      {"Hans Muster@1:23/45.6", "Hans Muster", 1, 23, 45, 6, true},
      {"1:23/45.0", "", 1, 23, 45, 0, false},
      {"1:23/45,6", "", 1, 23, 45, 6, true},
      {"1:23/45.6.7", "", 1, 23, 45, 0, false},
      {"23/45", "", 2, 23, 45, 0, false},
      {"1/23:45", "", 0, 0, 0, 0, false},
      {"1:23.4/5", "", 0, 0, 0, 0, false},
      {"1:23,4/5", "", 0, 0, 0, 0, false},
      {"x@1:23", "x", 0, 0, 0, 0, false},
      {"x@12345", "x", 0, 0, 0, 0, false},
      {"  Anna \t@  2:240/5.1  ", "Anna", 2, 240, 5, 1, true},
      {"70000:99999/65536.65535", "", 65535, 65535, 65535, 65535, true},
      {"-1:-23/-45.-6", "", 0, 0, 0, 0, false},
      {"+1:+23/+45", "", 1, 23, 45, 0, false},
      {"1: 23 / 45 . 6", "", 1, 23, 45, 6, true},
      {"1:23/4a", "", 1, 23, 0, 0, false},
      {":/", "", 0, 0, 0, 0, false},
      {"1:23/45.", "", 1, 23, 45, 0, false},
      {"99999999999999999999:1/2", "", 65535, 1, 2, 0, false},
      {"a@b@1:2/3", "a", 0, 2, 3, 0, false},  // "b@1" is no number
  };
  for (const Case& c : cases) {
    // The default zone 2 shows up in the "23/45" row only; the refused forms must still give zone
    // 0.
    const FtnAddress a = parseFtnAddress(c.in, 2);
    EXPECT_EQ(a.name.str(), c.name) << c.in;
    EXPECT_EQ(a.zone, c.zone) << c.in;
    EXPECT_EQ(a.net, c.net) << c.in;
    EXPECT_EQ(a.node, c.node) << c.in;
    EXPECT_EQ(a.point, c.point) << c.in;
    EXPECT_EQ(a.isPoint, c.isPoint) << c.in;
  }
}

TEST(ParseFtnAddress, DefaultZoneIsUsedOnlyWithoutColon) {
  EXPECT_EQ(parseFtnAddress("23/45", 7).zone, 7);
  EXPECT_EQ(parseFtnAddress("1:23/45", 7).zone, 1);
  // The colon alone rules out the default: the empty zone text reads as 0, not 7.
  EXPECT_EQ(parseFtnAddress(":23/45", 7).zone, 0);
}

TEST(ParseFtnAddress, CutsTheNameTo36Characters) {
  const std::string name = "Maximilian Alexander von Musterhausen-Beispielburg";
  // With a name of 36 characters or fewer the cut would not be exercised, so the test stops here.
  ASSERT_GT(name.size(), 36u);
  const FtnAddress a = parseFtnAddress(name + " @1:2/3", 2);
  EXPECT_EQ(a.name.str(), name.substr(0, 36));
  EXPECT_EQ(a.node, 3);
  // Trimming comes before the cut: leading blanks do not use up the 36.
  EXPECT_EQ(parseFtnAddress("   " + name + "@1:2/3", 2).name.str(), name.substr(0, 36));
}

}  // namespace
}  // namespace jubilot
