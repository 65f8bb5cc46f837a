/*
 * Checks readVCards, vCardAlias and vCardDateText against small cards built in memory, so no file
 * is needed. Most tests hold a table of cases: the case's lines are wrapped into a card, read back
 * through onlyCard, and one field or the alias is compared with a literal in code page 437. The
 * failure message carries one of the case's input lines or its value, which tells the rows of a
 * table apart. Input that card() cannot express, such as nesting or a missing END, is spelled out
 * as raw bytes.
 */
#include "import/vcard_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jubilot {
namespace {

// One card around the lines, each ending in CR LF.
std::string card(const std::string& version, const std::vector<std::string>& lines) {
  std::string text = "BEGIN:VCARD\r\nVERSION:" + version + "\r\n";
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text + "END:VCARD\r\n";
}

// A wrong count is recorded with EXPECT because gtest's ASSERT macros need a function returning
// void. The empty card then stands in, so that front() is not called on an empty vector.
VCard onlyCard(const std::string& bytes) {
  const std::vector<VCard> cards = readVCards(bytes);
  EXPECT_EQ(cards.size(), 1u);
  return cards.empty() ? VCard{} : cards.front();
}

TEST(ReadVCards, UnfoldsAsEachVersionDoes) {
  struct Case {
    std::string version;
    std::vector<std::string> lines;
    std::string name;
  };
  // Only one blank belongs to the fold: in 3.0 the second blank of "  Muster" survives as the
  // space between the names. The last case splits the two bytes of one UTF-8 character, so lines
  // must be joined before the charset is converted. Its literals are broken before "e" because "e"
  // would otherwise be read as another digit of the hex escape.
  const Case cases[] = {
      {"3.0", {"FN:Hans Mus", " ter"}, "Hans Muster"},
      {"4.0", {"FN:Hans Mus", "\tter"}, "Hans Muster"},
      {"3.0", {"FN:Hans", "  Muster"}, "Hans Muster"},
      {"2.1", {"FN:Hans", " Muster"}, "Hans Muster"},  // 2.1 keeps the blank
      {"3.0",
       {"FN:Gr\xC3",
        " \xBC\xC3\x9F"
        "e"},
       "Gr\x81\xE1"
       "e"},  // folded inside a character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(onlyCard(card(c.version, c.lines)).formattedName, Text(c.name)) << c.lines[1];
  }
}

TEST(ReadVCards, DecodesQuotedPrintableWithSoftBreaksAndCharsets) {
  struct Case {
    std::vector<std::string> lines;
    std::string name;
  };
  // A soft break joins without a blank: "J=FCr=" and "gen" give one word. The decoded CR and LF
  // each become a blank, hence two between "Zeile" and "zwei", and the incomplete "=3" stays as
  // written.
  const Case cases[] = {
      {{"FN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:J=C3=BCrgen M=C3=BCller"},
       "J\x81rgen M\x81ller"},
      {{"FN;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:J=FCrgen"}, "J\x81rgen"},
      {{"FN;QUOTED-PRINTABLE;CHARSET=ISO-8859-1:J=FCr=", "gen M=FC=", "ller"},
       "J\x81rgen M\x81ller"},
      {{"FN;CHARSET=ISO-8859-1:Ren\xE9"}, "Ren\x82"},
      {{"FN;CHARSET=UTF-8:Ren\xC3\xA9"}, "Ren\x82"},
      {{"FN:Ren\xC3\xA9"}, "Ren\x82"},  // UTF-8 without a CHARSET
      {{"FN;ENCODING=QUOTED-PRINTABLE:Zeile=0D=0Azwei"}, "Zeile  zwei"},
      {{"FN;ENCODING=QUOTED-PRINTABLE:100=25 =3"}, "100% =3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(onlyCard(card("2.1", c.lines)).formattedName, Text(c.name)) << c.lines[0];
  }
}

TEST(ReadVCards, TakesThePreferredEmail) {
  struct Case {
    std::string version;
    std::vector<std::string> lines;
    std::string email;
  };
  const Case cases[] = {
      {"3.0", {"EMAIL:a@x.de", "EMAIL:b@x.de"}, "a@x.de"},
      {"3.0", {"EMAIL;TYPE=INTERNET:a@x.de", "EMAIL;TYPE=INTERNET,PREF:b@x.de"}, "b@x.de"},
      {"3.0", {"EMAIL:a@x.de", "EMAIL;TYPE=pref:b@x.de"}, "b@x.de"},
      {"2.1", {"EMAIL;INTERNET:a@x.de", "EMAIL;PREF;INTERNET:b@x.de"}, "b@x.de"},
      {"4.0", {"EMAIL;PREF=2:a@x.de", "EMAIL;PREF=1:b@x.de", "EMAIL:c@x.de"}, "b@x.de"},
      {"4.0", {"EMAIL:a@x.de", "EMAIL;PREF=50:b@x.de"}, "b@x.de"},
      {"4.0", {"item1.EMAIL;TYPE=\"home,pref\":a@x.de"}, "a@x.de"},
      {"3.0", {"EMAIL:", "EMAIL:b@x.de"}, "b@x.de"},
      {"3.0", {"EMAIL;PREF=1:Hans Muster <h@x.de>", "EMAIL:b@x.de"}, "b@x.de"},
      {"3.0", {"TEL:123"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(onlyCard(card(c.version, c.lines)).email, Text(c.email)) << c.lines[0];
  }
}

TEST(ReadVCards, TakesTheAliasFromNElseFromFn) {
  struct Case {
    std::vector<std::string> lines;
    std::string alias;
  };
  // An escaped separator does not split: "M\;uster" stays one family name, and "Hans\,Karl" is one
  // given name whose comma the alias then drops. "N:Solo" has no given name and no FN to fall back
  // on.
  const Case cases[] = {
      {{"N:Muster;Hans;Peter;;", "FN:Dr. Hans Muster"}, "Hans"},
      {{"N:Muster;Hans,Karl;;;", "FN:X"}, "Hans"},
      {{"N:M\\;uster;Hans\\,Karl;;;"}, "HansKarl"},
      {{"N:Muster;;;;", "FN:Anna Maria Muster"}, "Anna"},
      {{"FN:Muster\\, Anna"}, "Anna"},
      {{"N;CHARSET=ISO-8859-1:M\xFCller;J\xFCrgen;;;"}, "J\x81rgen"},
      {{"N:Solo"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vCardAlias(onlyCard(card("3.0", c.lines))), Text(c.alias)) << c.lines[0];
  }
}

TEST(ReadVCards, TakesTheFirstDatesAndPassesOverTheRest) {
  // The line ends differ from card to card: CR LF, LF, then CR alone. "AGENT:BEGIN:VCARD" must not
  // open a level itself, since only two END lines follow for the outer and the inner card. The
  // last card is ended by the end of the input.
  const std::string bytes =
      "Vorspann\r\n" +
      card("4.0", {"FN:Anna", "BDAY:19700312", "BDAY:19710101", "ANNIVERSARY;VALUE=date:--0601",
                   "X-BDAY:1999-01-01"}) +
      "BEGIN:VCARD\nVERSION:3.0\nFN:Zwei\nAGENT:BEGIN:VCARD\nBEGIN:VCARD\nFN:Innen\nBDAY:2000-01-01\n"
      "END:VCARD\nEND:VCARD\n"
      "BEGIN:VCARD\rFN:Offen\rBDAY:--12-24";
  const std::vector<VCard> cards = readVCards(bytes);
  // ASSERT stops here on a wrong count, as the lines below index the cards.
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].birthday, Text("19700312"));
  EXPECT_EQ(cards[0].anniversary, Text("--0601"));
  EXPECT_EQ(cards[1].formattedName, Text("Zwei"));
  EXPECT_FALSE(cards[1].birthday);  // the nested card's date is not the outer one's
  EXPECT_EQ(cards[2].formattedName, Text("Offen"));
  EXPECT_EQ(cards[2].birthday, Text("--12-24"));
}

TEST(VCardDateText, ReadsTheDateForms) {
  struct Case {
    std::string value;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"1970-03-12", "12.03.1970"},
      {"19700312", "12.03.1970"},
      {"1970-03-12T10:20:00Z", "12.03.1970"},
      {"19700312T102000", "12.03.1970"},
      {" 1970-03-12 ", "12.03.1970"},
      {"--03-12", "12.03."},
      {"--0312", "12.03."},
      {"1980-02-30", "30.02.1980"},  // the calendar is checked by the import
      {"1970-03", std::nullopt},
      {"1970", std::nullopt},
      {"---12", std::nullopt},
      {"12.03.1970", std::nullopt},
      {"1970-3-12", std::nullopt},
      {"circa 1800", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Text> text = vCardDateText(c.value);
    // Once both sides agree on having a value, c.text can be dereferenced below whenever text is
    // set.
    ASSERT_EQ(text.has_value(), c.text.has_value()) << c.value;
    if (text) {
      EXPECT_EQ(*text, Text(*c.text)) << c.value;
    }
  }
}

TEST(ReadVCards, GivesNoCardForOtherBytes) {
  EXPECT_TRUE(readVCards("").empty());
  EXPECT_TRUE(readVCards("FN:Anna\r\nEND:VCARD\r\n").empty());
  // The explicit length keeps the leading NUL; without it the string would end there and repeat
  // the empty case.
  EXPECT_TRUE(readVCards(std::string("\0\xFF:", 3)).empty());
}

}  // namespace
}  // namespace jubilot
