/*
 * Checks how single template lines are expanded and how a whole mail body is put together from
 * them. birthday() and withoutYear() supply the values of one mail, and tests that need other
 * values change fields of such a copy before passing it on. The expansion tests mostly run tables
 * of a line and its expected result; the order of the replacement steps shows in lines where a
 * value or a removal produces another variable name. The body tests also set signatureBlocks,
 * runState and settings, globals that affect the body besides the arguments.
 */
#include "compose/template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/tables.h"
#include "state/settings.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"
#include "tests/support/text_lines.h"

namespace jubilot {
namespace {

using testing::ScopedTempDir;
using testing::ScriptedConsole;

using testing::linesOf;

TextList listOf(const std::vector<std::string>& lines) {
  TextList list;
  for (const std::string& line : lines) {
    list.push_back(TextLine{Text(line)});
  }
  return list;
}

// A birthday on 3 May 1960, mailed for 3 May 2027 on Monday 26 April 2027 at
// 09:05:00, to a ZConnect box.
MailContext birthday() {
  MailContext c;
  c.occasion = "Geburtstag";
  c.address = "Hans Meier@ZBOX";
  c.firstName = "Hans";
  c.alias = "Hansi";
  c.origin = makeDate(1960, 5, 3);
  c.next = makeDate(2027, 5, 3);
  // Set by hand, not derived from the two dates, so it must be changed along with them: 67 years
  // of 365 days are 24455, plus the 16 leap days from 1964 to 2024.
  c.dayCount = 24471;
  c.today = makeDate(2027, 4, 26);
  // One-digit hour, minute and second, so "$UHRZEIT" has to pad each of them to give "09:05:00".
  c.hour = 9;
  c.minute = 5;
  c.second = 0;
  c.boxName = "ZBOX";
  c.netType = 2;
  return c;
}

// The same without a year of birth: origin 24.12., next 24.12.2026.
MailContext withoutYear() {
  MailContext c = birthday();
  c.origin = makeDate(NO_YEAR, 12, 24);
  c.next = makeDate(2026, 12, 24);
  c.dayCount = -1;
  // Today is a Monday and next a Thursday, so the "Donnerstag" expected for "$TAGTERMIN" cannot
  // come from today's date.
  c.today = makeDate(2026, 12, 21);
  return c;
}

// The tests change settings, runState and signatureBlocks and do not put them back themselves.
class Template : public testing::FreshRunTest {};

TEST_F(Template, FirstName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Hans Meier @ 2:999/999", "Hans"},
      {"hans@box", "hans"},
      {"Hans", "Hans"},
      {" Hans Meier", " Hans Meier"},  // a blank in front does not cut
      {"@box", "@box"},
      {"", ""},
      {"Anna-Lena@box.de mit Text", "Anna-Lena"},
  };
  for (const auto& [address, expected] : cases) {
    EXPECT_EQ(firstName(address).str(), expected) << address;
  }
}

TEST_F(Template, EveryVariable) {
  struct Case {
    const char* line;
    const char* expected;
  };
  // The same word can mean different dates: the variable "$DATUM" is today (26.04.2027), while
  // "%DATUM" inside a macro is the date of birth, hence 1960 in the "$$JAHR" case; today is
  // "%HEUTE" there. Today and next are a week apart and both Mondays. If "$TAG" were replaced
  // before "$TAG2TERMIN", that line would become "Montag2TERMIN" instead of "Mo".
  const Case cases[] = {
      {"$ALTER", "67"},
      {"$JAHRE", "67"},
      {"$TAGE", "24471"},
      {"$VNAME $VORNAME $PSEUDO", "Hans Hans Hans"},
      {"$DATUM", "26.04.2027"},
      {"$DATE", "04/26/2027"},
      {"$UHRZEIT", "09:05:00"},
      {"$TERMIN", "03.05.2027"},
      {"$EXPDATE", "05/03/2027"},
      {"$GEBOREN", "03.05.1960"},
      {"$BEZUGSDATUM", "03.05.1960"},
      {"$REFDATE", "05/03/1960"},
      {"$TAG2TERMIN", "Mo"},
      {"$TAG2BEZUG", "Di"},
      {"$TAGTERMIN", "Montag"},
      {"$TAGBEZUG", "Dienstag"},
      {"$TAG2", "Mo"},
      {"$TAG", "Montag"},
      {"$ANLASS", "Geburtstag"},
      {"$ALIAS", "Hansi"},
      {"$ADRESSE", "Hans Meier@ZBOX"},
      {"$VERSION", "Jubilot v2.30"},
      {"$STERNZEICHEN", "Stier"},
      {"$ZODIAC", "Taurus"},
      // Overlapping names: the longer ones come first.
      {"$TAGES", "24471S"},
      {"$TAG2X", "MoX"},
      {"$TAGTERMINE", "MontagE"},
      // Case matters.
      {"$tag $Alter", "$tag $Alter"},
      // Several in a line, the same one twice.
      {"$VORNAME wird $ALTER, $VORNAME!", "Hans wird 67, Hans!"},
      // "$$"-macros come first.
      {"$$MONATN(%TERMIN,3) $$JAHR(%DATUM,4)", "Mai 1960"},
      {"$$TAG(%HEUTE,2).$$MONAT(%HEUTE,2).", "26.04."},
      {"$$XYZ(%HEUTE,2)", "??XYZ(%HEUTE,2)"},
  };
  for (const Case& c : cases) {
    TextList body;
    EXPECT_EQ(expandTemplateLine(c.line, birthday(), body).str(), c.expected) << c.line;
    // Only a banner adds rows to the body; other lines come back solely as the return value.
    EXPECT_TRUE(body.empty()) << c.line;
  }
}

TEST_F(Template, WithoutAYearOfBirth) {
  struct Case {
    const char* line;
    const char* expected;
  };
  // With dayCount at -1 the age variables vanish together with a neighbouring character: "$ALTER"
  // takes a following full stop or blank with it, "$TAGE" only a blank. In "Du wirst $ALTER.
  // Geburtstag" the blanks on both sides of "$ALTER." therefore remain. In "$AL$ALTER TER" the
  // removal of "$ALTER " joins "$AL" and "TER" to a new "$ALTER", which the same step removes too.
  // Dates keep their last separator where the year would follow.
  const Case cases[] = {
      {"Du wirst $ALTER. Geburtstag", "Du wirst  Geburtstag"},
      {"$JAHRE Jahre", "Jahre"},
      {"$TAGE Tage", "Tage"},
      {"$TAGE.", "."},  // only a blank goes with $TAGE
      {"$GEBOREN", "24.12."},
      {"$REFDATE", "12/24/"},
      {"$TAGBEZUG", "(Wochentag unbekannt)"},
      {"$TAG2BEZUG", "(Wochentag unbekannt)"},
      {"$TAGTERMIN", "Donnerstag"},
      {"$STERNZEICHEN", "Steinbock"},
      // A name formed by a removal is removed as well.
      {"$AL$ALTER TER", ""},
  };
  for (const Case& c : cases) {
    TextList body;
    EXPECT_EQ(expandTemplateLine(c.line, withoutYear(), body).str(), c.expected) << c.line;
  }
}

TEST_F(Template, AValueHoldingItsOwnNameIsInsertedOnce) {
  MailContext c = birthday();
  c.alias = "$ALIAS und $ALIAS";
  c.address = "$ADRESSE@box";
  c.occasion = "$ANLASS";
  TextList body;
  EXPECT_EQ(expandTemplateLine("$ALIAS/$ADRESSE/$ANLASS", c, body).str(),
            "$ALIAS und $ALIAS/$ADRESSE@box/$ANLASS");
  // A value is still subject to the later steps.
  c.occasion = "$ALIAS";
  // The "$ANLASS" step turns the line into "$ALIAS"; the "$ALIAS" step then puts in the alias once
  // and ends, although the alias holds that name twice.
  EXPECT_EQ(expandTemplateLine("$ANLASS", c, body).str(), "$ALIAS und $ALIAS");
}

// Each step looks at the line as the steps before it left it: a name that a
// value brings in is replaced by a later step, never by an earlier one, and
// one that two removals join is found as well.
TEST_F(Template, EachStepSeesTheLineAsTheStepsBeforeLeftIt) {
  struct Case {
    const char* occasion;
    const char* line;
    const char* expected;
  };
  const Case cases[] = {
      {"$VORNAME und $ALIAS", "$ANLASS!", "$VORNAME und Hansi!"},
      {"$ALIAS", "$ALIAS $ANLASS $VORNAME", "Hansi Hansi Hans"},
      {"$ADR", "$ANLASSESSE", "Hans Meier@ZBOX"},
      {"x", "kein Name: $ $$ $alias $ALIA", "kein Name: $ ?? $alias $ALIA"},
  };
  for (const Case& c : cases) {
    MailContext context = birthday();
    context.occasion = c.occasion;
    TextList body;
    EXPECT_EQ(expandTemplateLine(c.line, context, body).str(), c.expected) << c.line;
  }
}

// A removal joins the text on both sides of the name: a later step replaces
// the name that forms so, an earlier step does not come back for it.
TEST_F(Template, ANameJoinedByARemovalIsLeftToTheLaterSteps) {
  // "$TAGE" is removed after the step for "$ALTER" but before the one for "$ANLASS", which is why
  // the first line ends as a value and the second keeps its "$ALTER". The third needs two
  // removals: "$ALTER" goes first and leaves "$ADRE$JAHRESSE", then "$JAHRE" goes and leaves
  // "$ADRESSE". The letters after the removed names stay, unlike a full stop or blank.
  const std::pair<const char*, const char*> cases[] = {
      {"$ANL$TAGEASS", "Geburtstag"},
      {"$AL$TAGETER", "$ALTER"},
      {"$AD$ALTERRE$JAHRESSE", "Hans Meier@ZBOX"},
  };
  for (const auto& [line, expected] : cases) {
    TextList body;
    EXPECT_EQ(expandTemplateLine(line, withoutYear(), body).str(), expected) << line;
  }
}

TEST_F(Template, LinesKeep255Bytes) {
  MailContext c = birthday();
  c.address = Text(std::string(200, 'a'));
  TextList body;
  const Text line = expandTemplateLine("$ADRESSE $ADRESSE end", c, body);
  // The first address and the blank fill 201 bytes, so 54 bytes of the second address fit and "
  // end" is lost.
  EXPECT_EQ(line.str(), std::string(200, 'a') + " " + std::string(54, 'a'));
}

TEST_F(Template, BannerLinesTakeTheExpandedText) {
  MailContext c = birthday();
  c.occasion = "I";
  TextList body;
  const Text last = expandTemplateLine("$BIGTEXT7:$ANLASS", c, body);
  // Three rows go into the body, the last one is the line.
  EXPECT_EQ(body.size(), 3u);
  // The banner step runs last, on a line that already reads "$BIGTEXT7:I", so the rows must equal
  // those of that line given outright.
  TextList direct;
  const Text directLast = expandTemplateLine("$BIGTEXT7:I", c, direct);
  EXPECT_EQ(linesOf(body), linesOf(direct));
  EXPECT_EQ(last, directLast);
  // Not at the first position: plain text.
  TextList none;
  EXPECT_EQ(expandTemplateLine(" $BIGTEXT:$ANLASS", c, none).str(), " $BIGTEXT:I");
  EXPECT_TRUE(none.empty());
}

TEST_F(Template, BodyWithSignatureAndIncludes) {
  ScopedTempDir dir;
  // The literals are split after "\xE1" because the "e" that follows is a hex digit and would
  // otherwise be read as part of the escape.
  dir.write("GRUSS.TXT",
            "Liebe Gr\x81\xE1"
            "e, $VORNAME\r\n\r\n$INCLUDE ANDERE.TXT\r\nEnde $TAG2\r\n");
  dir.write("LEER.TXT", "");
  SignatureBlock signature;
  signature.lines = listOf({"-- ", "Erika"});
  signatureBlocks.push_back(signature);
  // The signature is picked at random; with one block and a count of 1 the outcome is fixed.
  runState.signatureCount = 1;

  // The blanks and the tab around the first file name must not become part of it. The empty file
  // still yields one empty line. "$INCLUDEs" needs no blank after the keyword to count as an
  // include, so it ends up with the marker for a missing file.
  const TextList templateLines = listOf({
      "Hallo $VORNAME,",
      "",
      "$INCLUDE  " + dir.file("GRUSS.TXT") + "\t",
      "$INCLUDE " + dir.file("LEER.TXT"),
      "$INCLUDE " + dir.file("FEHLT.TXT") + " $ANLASS",
      "$INCLUDEs",
      "Schluss",
  });
  ScriptedConsole console;
  TextList body;
  buildMailBody(templateLines, birthday(), body);
  const std::string missing = "$INCLUDE " + dir.file("FEHLT.TXT") + " $ANLASS";
  EXPECT_EQ(linesOf(body), (std::vector<std::string>{
                               "Hallo Hans,",
                               "",
                               "Liebe Gr\x81\xE1"
                               "e, Hans",
                               "",
                               "$INCLUDE ANDERE.TXT *** $INCLUDE: Rekursionsfehler ***",
                               "Ende Mo",
                               "",
                               "$INCLUDE " + dir.file("FEHLT.TXT") +
                                   " Geburtstag *** $INCLUDE: Datei nicht gefunden ***",
                               "$INCLUDEs *** $INCLUDE: Datei nicht gefunden ***",
                               "Schluss",
                               "-- ",
                               "Erika",
                           }));
  // The warnings show the lines before their variables are replaced.
  EXPECT_EQ(console.output(),
            "WARNUNG: $INCLUDE ANDERE.TXT *** $INCLUDE: Rekursionsfehler ***\n\n"
            "WARNUNG: " +
                missing +
                " *** $INCLUDE: Datei nicht gefunden ***\n\n"
                "WARNUNG: $INCLUDEs *** $INCLUDE: Datei nicht gefunden ***\n\n");
}

TEST_F(Template, EchoAreasGetTearAndOriginLines) {
  struct Case {
    const char* what;
    const char* address;
    std::uint8_t netType;
    const char* pointName;
    const char* origin;
    std::vector<std::string> closing;
  };
  // Both conditions are needed: net type 30 alone is not enough when the address has an "@", and
  // an address without one gets no closing lines on net type 2 or 40. The point name is joined to
  // the box name by a dot, which is dropped when there is no point. An empty origin text leaves
  // two blanks before the bracket.
  const Case cases[] = {
      {"echo area of a point",
       "GRUESSE",
       30,
       "7",
       "Gruss aus Kiel",
       {"--- Jubilot v2.30", " * Origin: Gruss aus Kiel (2:240/5.7)"}},
      {"echo area of a node",
       "GRUESSE",
       30,
       "",
       "",
       {"--- Jubilot v2.30", " * Origin:  (2:240/5)"}},
      {"a person on a Fido box", "Hans@2:240/6", 30, "7", "Gruss", {}},
      {"ZConnect box", "GRUESSE", 2, "7", "Gruss", {}},
      {"UUCP box", "GRUESSE", 40, "7", "Gruss", {}},
  };
  for (const Case& c : cases) {
    // Set again for each case because buildMailBody may shorten this global.
    settings.fidoOrigin = c.origin;
    MailContext context = birthday();
    context.address = c.address;
    context.boxName = "2:240/5";
    context.pointName = c.pointName;
    context.netType = c.netType;
    TextList body;
    buildMailBody(listOf({"x"}), context, body);
    std::vector<std::string> expected = {"x"};
    expected.insert(expected.end(), c.closing.begin(), c.closing.end());
    EXPECT_EQ(linesOf(body), expected) << c.what;
  }
}

TEST_F(Template, ALongOriginIsCutForTheRestOfTheRun) {
  MailContext context = birthday();
  context.address = "GRUESSE";
  context.boxName = "2:2426/11200";  // with the point: 20 characters
  context.pointName = "1234567";
  context.netType = 30;
  settings.fidoOrigin = Text(std::string(60, 'o'));
  TextList body;
  buildMailBody(listOf({}), context, body);
  ASSERT_EQ(body.size(), 2u);
  // The fixed parts take 14 characters (" * Origin: ", " (" and ")") and the address 20, so 79 -
  // 34 leaves 45 of the 60 characters.
  EXPECT_EQ(body.back().text.str(),
            " * Origin: " + std::string(45, 'o') + " (2:2426/11200.1234567)");
  EXPECT_EQ(body.back().text.size(), 79u);
  EXPECT_EQ(settings.fidoOrigin.str(), std::string(45, 'o'));

  // An address that leaves no room cuts the text to nothing.
  context.boxName = Text(std::string(70, '1'));
  context.pointName = "";
  TextList second;
  buildMailBody(listOf({}), context, second);
  // 14 fixed characters and an address of 70 make 84, so the line stays longer than 79 even with
  // no text; the address itself is not cut.
  EXPECT_EQ(second.back().text.str(), " * Origin:  (" + std::string(70, '1') + ")");
  EXPECT_TRUE(settings.fidoOrigin.empty());
}

}  // namespace
}  // namespace jubilot
