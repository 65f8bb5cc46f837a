/*
 * Pins the texts made from dates: the two date styles, times, the German and English name tables,
 * and the "$$"-macros of a template line. Most tests are tables of a line and its expected form,
 * run through expandOnce, which makes a single call and requires that it found a macro. expandAll
 * repeats the call until no "$$" is left and guards against a loop that does not end. Unless a
 * test passes its own dates, the macros refer to the fixed set in DATES.
 */
#include "calendar/date_format.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "calendar/calendar.h"
#include "calendar/date_value.h"
#include "calendar/name_tables.h"

namespace jubilot {
namespace {

TEST(DateFormatTest, FormatDate) {
  struct Case {
    DateValue date;
    const char* german;
    const char* english;
  };
  // The fields are printed as they stand: day and month 0 appear as "00", and year 5, kept by
  // packDate, is filled to four digits.
  const Case cases[] = {
      {makeDate(2026, 12, 24), "24.12.2026", "12/24/2026"},
      {makeDate(NO_YEAR, 5, 3), "03.05.", "05/03/"},
      {makeDate(1700, 1, 1), "01.01.1700", "01/01/1700"},
      {packDate(5, 1, 9), "09.01.0005", "01/09/0005"},
      {makeDate(2026, 0, 0), "00.00.2026", "00/00/2026"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatDate(c.date, DateStyle::German), c.german);
    EXPECT_EQ(formatDate(c.date, DateStyle::English), c.english);
  }
}

TEST(DateFormatTest, FormatTime) {
  EXPECT_EQ(formatTime(7, 5, 9), "07:05:09");
  EXPECT_EQ(formatTime(0, 0, 0), "00:00:00");
  EXPECT_EQ(formatTime(23, 59, 59), "23:59:59");
  // Two digits are a minimum, so a larger hour is printed in full and not cut.
  EXPECT_EQ(formatTime(123, 0, 5), "123:00:05");
}

TEST(NameTablesTest, WeekdayNames) {
  const char* german[] = {"??FEHLER", "Montag",  "Dienstag", "Mittwoch",
                          "Donnerstag", "Freitag", "Samstag", "Sonntag"};
  const char* english[] = {"??ERROR",  "Monday", "Tuesday",  "Wednesday",
                           "Thursday", "Friday", "Saturday", "Sunday"};
  for (unsigned i = 0; i < 8; ++i) {
    EXPECT_EQ(weekdayName(i, Language::German), german[i]);
    EXPECT_EQ(weekdayName(i, Language::English), english[i]);
  }
  // Any number past the table gives the same error name as 0, the weekday of an invalid date.
  EXPECT_EQ(weekdayName(8, Language::German), "??FEHLER");
  EXPECT_EQ(weekdayName(1000, Language::English), "??ERROR");
}

TEST(NameTablesTest, MonthNames) {
  // Umlauts are single bytes, here 0x84, so the name has five bytes. A cut to a number of
  // characters can therefore never split one.
  const char* german[] = {"Januar", "Februar", "M\x84rz", "April", "Mai", "Juni",
                          "Juli", "August", "September", "Oktober", "November", "Dezember"};
  const char* english[] = {"January", "February", "March",     "April",   "May",
                           "June",    "July",     "August",    "September", "October",
                           "November", "December"};
  for (unsigned m = 1; m <= 12; ++m) {
    EXPECT_EQ(monthName(m, Language::German), german[m - 1]);
    EXPECT_EQ(monthName(m, Language::English), english[m - 1]);
  }
  EXPECT_EQ(monthName(0, Language::German), "");
  EXPECT_EQ(monthName(13, Language::English), "");
}

TEST(NameTablesTest, ZodiacNames) {
  const char* german[] = {"Fehler",   "Wassermann", "Fische", "Widder",   "Stier",
                          "Zwillinge", "Krebs",     "L\x94we", "Jungfrau", "Waage",
                          "Skorpion", "Sch\x81tze", "Steinbock"};
  const char* english[] = {"Error",  "Aquarius", "Pisces", "Aries",   "Taurus",
                           "Gemini", "Cancer",   "Leo",    "Virgo",   "Libra",
                           "Scorpio", "Sagittarius", "Capricorn"};
  // Entry 0 is the error name, so signs 1..12 index the table directly.
  for (unsigned i = 0; i < 13; ++i) {
    EXPECT_EQ(zodiacName(i, Language::German), german[i]);
    EXPECT_EQ(zodiacName(i, Language::English), english[i]);
  }
  EXPECT_EQ(zodiacName(13, Language::German), "Fehler");
  EXPECT_EQ(zodiacName(zodiacSign(makeDate(NO_YEAR, 12, 24)), Language::German), "Steinbock");
}

// Origin 3 May 1960 (a Tuesday), next occurrence 5 March 2027 (a Friday),
// today 21 December 2026 (a Monday).
constexpr DollarMacroDates DATES = {makeDate(1960, 5, 3), makeDate(2027, 3, 5),
                                    makeDate(2026, 12, 21)};

// The EXPECT_TRUE means that the line must hold a "$$"; a line without one needs a direct call, as
// in LineWithoutMacroIsLeftAlone.
Text expandOnce(std::string_view line, const DollarMacroDates& dates = DATES) {
  Text text(line);
  EXPECT_TRUE(expandDollarMacro(text, dates)) << line;
  return text;
}

// expanded is the whole line after one call, so a second macro in it still stands unexpanded.
struct MacroCase {
  const char* line;
  const char* expanded;
};

// Taking the array by reference lets N be deduced, so a table can grow without a count to
// maintain.
template <std::size_t N>
void expectExpansions(const MacroCase (&cases)[N], const DollarMacroDates& dates = DATES) {
  for (const MacroCase& c : cases) {
    EXPECT_EQ(expandOnce(c.line, dates), c.expanded) << c.line;
  }
}

TEST(DollarMacroTest, Values) {
  // WIDTH is a minimum for numbers and a maximum for names: a width of 2 leaves the year 2026
  // whole but cuts "Montag" to "Mo". In the last row the search for "(", "," and ")" starts at the
  // "$$", so the same characters before it do no harm.
  const MacroCase cases[] = {
      {"$$TAG(%TERMIN,2)", "05"},
      {"$$TAG(%TERMIN,1)", "5"},
      {"$$TAG(%TERMIN,0)", "5"},
      {"$$TAG(%HEUTE,1)", "21"},
      {"$$MONAT(%TERMIN,2)", "03"},
      {"$$MONAT(%DATUM,3)", "005"},
      {"$$JAHR(%HEUTE,2)", "2026"},
      {"$$JAHR(%DATUM,6)", "001960"},
      {"$$MONATN(%TERMIN,3)", "M\x84r"},
      {"$$MONATN(%DATUM,10)", "Mai"},
      {"$$MONTHN(%TERMIN,20)", "March"},
      {"$$MONTHN(%HEUTE,3)", "Dec"},
      {"$$WTAG(%HEUTE,2)", "Mo"},
      {"$$WTAG(%TERMIN,10)", "Freitag"},
      {"$$WDAY(%DATUM,3)", "Tue"},
      {"$$WDAY(%HEUTE,99)", "Monday"},
      {"Am $$TAG(%TERMIN,2). im $$MONATN(%TERMIN,9)", "Am 05. im $$MONATN(%TERMIN,9)"},
      {"x$$TAG(%TERMIN,2)y", "x05y"},
      {"a)b,c($$TAG(%TERMIN,2)", "a)b,c(05"},
  };
  expectExpansions(cases);
}

TEST(DollarMacroTest, CaseAndBlanks) {
  // Blanks are dropped only at the ends of a part. NAME begins with the "$$" itself, so a blank
  // right behind it is an inner one and makes the name unknown.
  const MacroCase cases[] = {
      {"$$monatn (%termin , 3)", "M\x84r"},
      {"$$MONATN\t(\t%TERMIN\t,\t3\t)", "M\x84r"},
      {"$$TAG(%TERMIN, 2 )", "05"},
      {"$$ MONATN(%TERMIN,3)", "?? MONATN(%TERMIN,3)"},
      {"$$MO NATN(%TERMIN,3)", "??MO NATN(%TERMIN,3)"},
      {"$$TAG(% TERMIN,2)", "??TAG(% TERMIN,2)"},
  };
  expectExpansions(cases);
}

TEST(DollarMacroTest, UnusableMacrosKeepTheirTextBehindTheMark) {
  // The first "," and the first ")" after it delimit the width, so "2,3" is read as one text and
  // is no number. In "$$$TAG" the name is taken from the first "$" on and is unknown; the mark
  // replaces two of the three characters.
  const MacroCase cases[] = {
      {"$$FOO(%TERMIN,2)", "??FOO(%TERMIN,2)"},
      {"$$TAG(%GESTERN,2)", "??TAG(%GESTERN,2)"},
      {"$$TAG(%TERMIN,x)", "??TAG(%TERMIN,x)"},
      {"$$TAG(%TERMIN,)", "??TAG(%TERMIN,)"},
      {"$$TAG(%TERMIN,2,3)", "??TAG(%TERMIN,2,3)"},
      {"$$WTAG(%TERMIN,0)", "??WTAG(%TERMIN,0)"},
      {"$$MONATN(%TERMIN,0)", "??MONATN(%TERMIN,0)"},
      {"$$", "??"},
      {"Text $$", "Text ??"},
      {"$$$TAG(%TERMIN,2)", "??$TAG(%TERMIN,2)"},
      // Malformed: "(", "," or ")" missing in that order.
      {"$$TAG(%TERMIN,2", "??TAG(%TERMIN,2"},
      {"$$TAG(%TERMIN;2)", "??TAG(%TERMIN;2)"},
      {"$$TAG%TERMIN,2)", "??TAG%TERMIN,2)"},
      {"$$TAG)%TERMIN,2(", "??TAG)%TERMIN,2("},
      {"$$TAG(", "??TAG("},
  };
  expectExpansions(cases);
}

// WIDTH is a whole number as every number of the templates and data files:
// an optional sign before the digits. A negative minimum pads nothing, a
// negative maximum leaves no name.
TEST(DollarMacroTest, SignedWidths) {
  // At most one sign is accepted, and it needs a digit directly behind it. The long negative width
  // is held at 255 while its digits are read, so it cannot overflow, and then counts as -255.
  const MacroCase cases[] = {
      {"$$TAG(%TERMIN,+2)", "05"},
      {"$$TAG(%TERMIN, +3 )", "005"},
      {"$$TAG(%TERMIN,-1)", "5"},
      {"$$JAHR(%HEUTE,-6)", "2026"},
      {"$$MONAT(%DATUM,-0)", "5"},
      {"$$MONATN(%TERMIN,+3)", "M\x84r"},
      {"$$WTAG(%TERMIN,-1)", "??WTAG(%TERMIN,-1)"},
      {"$$MONTHN(%TERMIN,-99999999999)", "??MONTHN(%TERMIN,-99999999999)"},
      {"$$TAG(%TERMIN,+)", "??TAG(%TERMIN,+)"},
      {"$$TAG(%TERMIN,-)", "??TAG(%TERMIN,-)"},
      {"$$TAG(%TERMIN,- 2)", "??TAG(%TERMIN,- 2)"},
      {"$$TAG(%TERMIN,+-2)", "??TAG(%TERMIN,+-2)"},
      {"$$TAG(%TERMIN,2-)", "??TAG(%TERMIN,2-)"},
  };
  expectExpansions(cases);
}

TEST(DollarMacroTest, DatesWithoutYearOrInvalid) {
  const DollarMacroDates noYear = {makeDate(NO_YEAR, 12, 24), makeDate(2026, 12, 24),
                                   makeDate(2026, 12, 21)};
  // Only year and weekday depend on the missing year; day and month of the same date still expand.
  // %TERMIN has a year and shows that the rule looks at the date chosen by SOURCE.
  const MacroCase noYearCases[] = {
      {"$$JAHR(%DATUM,4)", "??JAHR(%DATUM,4)"},
      {"$$WTAG(%DATUM,10)", "??WTAG(%DATUM,10)"},
      {"$$WDAY(%DATUM,2)", "??WDAY(%DATUM,2)"},
      {"$$TAG(%DATUM,2)", "24"},
      {"$$MONAT(%DATUM,2)", "12"},
      {"$$MONATN(%DATUM,20)", "Dezember"},
      {"$$WTAG(%TERMIN,10)", "Donnerstag"},
      {"$$JAHR(%TERMIN,4)", "2026"},
  };
  expectExpansions(noYearCases, noYear);

  const DollarMacroDates invalid = {makeDate(2000, 2, 31), packDate(2026, 13, 1),
                                    makeDate(2026, 12, 21)};
  const MacroCase invalidCases[] = {
      {"$$WTAG(%DATUM,10)", "??FEHLER"},
      {"$$WDAY(%DATUM,3)", "??E"},
      {"$$TAG(%DATUM,2)", "31"},
      {"$$MONATN(%TERMIN,5)", "??MONATN(%TERMIN,5)"},
      {"$$MONTHN(%TERMIN,5)", "??MONTHN(%TERMIN,5)"},
      {"$$MONAT(%TERMIN,1)", "13"},
  };
  expectExpansions(invalidCases, invalid);
}

TEST(DollarMacroTest, LineWithoutMacroIsLeftAlone) {
  // A single "$" starts no macro, even with parentheses and a comma nearby.
  Text line("Kein $ Makro (hier), nur $TAG");
  EXPECT_FALSE(expandDollarMacro(line, DATES));
  EXPECT_EQ(line, "Kein $ Makro (hier), nur $TAG");
  Text empty;
  EXPECT_FALSE(expandDollarMacro(empty, DATES));
  EXPECT_EQ(empty, "");
}

Text expandAll(std::string_view line) {
  Text text(line);
  std::size_t calls = 0;
  while (expandDollarMacro(text, DATES)) {
    ++calls;
    // Each call uses up one "$$" and no value contains a "$", so there can never be more calls
    // than characters.
    EXPECT_LE(calls, line.size()) << line;
    // EXPECT_LE reports but does not stop, so the break is what ends a runaway loop.
    if (calls > line.size()) {
      break;
    }
  }
  return text;
}

TEST(DollarMacroTest, RepeatedCallsExpandLeftToRight) {
  // In the second row the lone "$$" takes everything up to the next "(" as its name, "$$ $$FOO",
  // and fails. Only its own two characters change, so the following calls still find $$FOO and
  // $$JAHR.
  const MacroCase cases[] = {
      {"$$TAG(%TERMIN,2).$$MONAT(%TERMIN,2).$$JAHR(%TERMIN,4)", "05.03.2027"},
      {"$$TAG(%TERMIN,2).$$MONAT(%TERMIN,2). $$ $$FOO(x,1) $$JAHR(%TERMIN,4)",
       "05.03. ?? ??FOO(x,1) 2027"},
      {"$$$$", "????"},
      {"$$$", "??$"},
      {"$$TAG(%TERMIN,2) $$TAG(%TERMIN,2)", "05 05"},
  };
  for (const MacroCase& c : cases) {
    EXPECT_EQ(expandAll(c.line), c.expanded) << c.line;
  }
}

// Lines made of macro pieces in random order: the expansion loop always
// ends, with no "$$" left.
TEST(DollarMacroTest, ExpansionLoopEndsOnAnyLine) {
  // Single "$" pieces can join into new pairs, and 80 pieces of up to seven characters can exceed
  // the 255 bytes a line holds, so full lines occur as well.
  static constexpr std::string_view PIECES[] = {"$$", "$", "(", ")", ",", "TAG", "WTAG",
                                                "%TERMIN", "%HEUTE", "2", "255", " ", "x"};
  // The fixed seed keeps the 2000 lines the same in each run.
  std::mt19937 random(20261221);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(PIECES) - 1);
  std::uniform_int_distribution<int> length(1, 80);
  for (int round = 0; round < 2000; ++round) {
    std::string line;
    for (int n = length(random); n > 0; --n) {
      line += PIECES[pick(random)];
    }
    const Text result = expandAll(line);
    EXPECT_EQ(result.find("$$"), Text::npos) << line;
  }
}

TEST(DollarMacroTest, LongResultsAreCutAt255) {
  // A width above 255 counts as 255 and keeps the digits.
  EXPECT_EQ(expandOnce("$$TAG(%TERMIN,300)").str(), std::string(254, '0') + "5");
  // This width would not fit an int; parseWidth holds it at 255 after each digit, so the sum never
  // grows large.
  EXPECT_EQ(expandOnce("$$TAG(%TERMIN,99999999999999999999)").str(),
            std::string(254, '0') + "5");

  // 230 characters and a value of 30 make 260. Of the value, 29 zeros and a 5, only 25 zeros fit,
  // and the "yyyy" behind it is lost too.
  const std::string prefix(230, 'x');
  const Text expanded = expandOnce(prefix + "$$TAG(%TERMIN,30)yyyy");
  EXPECT_EQ(expanded.size(), 255u);
  EXPECT_EQ(expanded.str(), prefix + std::string(25, '0'));  // the value's end is lost
}

}  // namespace
}  // namespace jubilot
