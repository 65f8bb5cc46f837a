/*
 * Checks the free-text search through its public function, with one table of small mails and the
 * finds each must give. findsIn() runs the search on a row's text and turns the finds into
 * strings, which the test compares with the row's list. The rows cover the forms of the words,
 * quoting, date checks, the limits of the distance window and the pairing of words with dates.
 */
#include "import/free_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/date_format.h"

namespace jubilot {
namespace {

// Fixed, so that the results do not depend on the day the test runs.
const DateValue TODAY = makeDate(2026, 12, 21);

struct Find {
  std::string occasion;
  std::string date;
  bool operator==(const Find&) const = default;
};

// Lets GoogleTest print the occasion and date of a find when a row fails.
std::ostream& operator<<(std::ostream& out, const Find& f) {
  return out << "{" << f.occasion << " " << f.date << "}";
}

std::vector<Find> findsIn(const std::string& text) {
  std::vector<Find> finds;
  for (const TextFind& f : scanFreeText(text, TODAY)) {
    // Compared as text, a date without a year stays visible as one: "24.6." comes back as
    // "24.06.".
    finds.push_back(Find{f.occasion.str(), formatDate(f.date, DateStyle::German).str()});
  }
  return finds;
}

TEST(ScanFreeText, BirthdaysAndNameDaysNearADate) {
  const Find birthday1960{"Geburtstag", "12.03.1960"};
  struct Case {
    const char* name;
    std::string text;
    // The order counts, since whole vectors are compared; an empty list means that nothing may be
    // found.
    std::vector<Find> finds;
  };
  // Distances run between first characters. "Geburtstag" has 10 letters, so 110 blanks put the
  // date 120 after it, the last distance accepted, and 111 blanks put it at 121. Before the word,
  // the 9 characters of "12.3.1960" and 31 blanks make 40. For quoting, 19 blanks put the ">" in
  // column 20, which still counts.
  const Case cases[] = {
      {"Geburtstag:", "Mein Geburtstag: 12.3.1960\r\n", {birthday1960}},
      {"geb. without a year", "geb. 12.03.", {{"Geburtstag", "12.03."}}},
      {"Namenstag", "Namenstag am 24.6.", {{"Namenstag", "24.06."}}},
      {"Geburtsdatum", "Geburtsdatum 12-3-1960", {birthday1960}},
      {"geboren after the date", "Am 12.3.1960 bin ich geboren.", {birthday1960}},
      {"GEB with a DAT word", "Geb Dat 1.2.1960", {{"Geburtstag", "01.02.1960"}}},
      {"GEB with a DAT word after a dot", "Geb .Datum: 1.2.1960", {{"Geburtstag", "01.02.1960"}}},
      {"DAT before GEB", "Dat. Geb 1.2.1960", {{"Geburtstag", "01.02.1960"}}},
      {"GEB alone is no birth word", "Geb 1.2.1960", {}},
      {"GEB too far from DAT", "Datum, Ort, Geb: 1.2.1960", {}},
      {"geb. in upper case", "GEB.: 1/2/1960", {{"Geburtstag", "01.02.1960"}}},
      {"a word that only begins with geb", "gebe 1.2.1960", {}},
      {"a word inside a word", "Vorgeburtstag 1.2.1960", {}},
      {"a word after a line end", "x\r\ngeboren 1.2.1960", {{"Geburtstag", "01.02.1960"}}},
      {"a word after a lone LF", "x\ngeboren 1.2.1960", {{"Geburtstag", "01.02.1960"}}},
      {"a date of three characters", "geb. 1.2", {}},
      {"a quoted line", "> geb. 12.3.1960", {}},
      {"quoted after 19 columns", std::string(19, ' ') + "> geb. 12.3.1960", {}},
      {"not quoted after 20 columns", std::string(20, ' ') + "> geb. 12.3.1960", {birthday1960}},
      {"a quote ends at CR", "> Hallo\r\ngeb. 12.3.1960", {birthday1960}},
      {"a quote does not end at a lone LF", "> Hallo\ngeb. 12.3.1960", {}},
      {"an invalid date", "geb. 31.2.1960", {}},
      {"an invalid date, then a valid one",
       "geb. 31.2.1960 oder 1.3.1960",
       {{"Geburtstag", "01.03.1960"}}},
      {"a year the calendar does not have", "geb. 1.1.1600", {}},
      {"a postal code after the date", "12.3.1960 in 12345 Musterstadt geboren", {birthday1960}},
      {"the date 120 after the word",
       "Geburtstag" + std::string(110, ' ') + "12.3.1960",
       {birthday1960}},
      {"the date 121 after the word", "Geburtstag" + std::string(111, ' ') + "12.3.1960", {}},
      {"the date 40 before the word",
       "12.3.1960" + std::string(31, ' ') + "geboren",
       {birthday1960}},
      {"the date 41 before the word", "12.3.1960" + std::string(32, ' ') + "geboren", {}},
      {"a second birthday is not found",
       "Geburtstag 1.1.1960\r\nGeburtstag 2.2.1970",
       {{"Geburtstag", "01.01.1960"}}},
      {"a name day after a birthday",
       "Geburtstag 1.1.1960\r\nNamenstag 24.6.\r\nNamenstag 1.7.",
       {{"Geburtstag", "01.01.1960"}, {"Namenstag", "24.06."}}},
      {"a name day before a birthday",
       "namenstag 24.6., geburtstag 1.1.1960",
       {{"Namenstag", "24.06."}, {"Geburtstag", "01.01.1960"}}},
      {"one date for one keyword only",
       "Geburtstag und Namenstag: 1.1.1960",
       {{"Geburtstag", "01.01.1960"}}},
      {"the last valid date counts",
       "Geburtstag 1.1.1960 2.2.1970",
       {{"Geburtstag", "01.01.1960"}}},
      {"no keyword", "Termin am 12.3.2027", {}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ lets the remaining rows run after a failure, and the name tells which row failed.
    EXPECT_EQ(findsIn(c.text), c.finds) << c.name;
  }
}

// ---------------------------------------------------------------- entry check

}  // namespace
}  // namespace jubilot
