// Finding a due date in the log: whether it was mailed or held back within
// its lead days, matched by address exactly and by occasion in any case,
// on small logs and against a plain walk over large random ones.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "data/tables.h"
#include "output/log_file.h"
#include "state/settings.h"
#include "support/strings.h"
#include "tests/support/log_fixture.h"

namespace jubilot {
namespace {

using testing::date;
using testing::LogFixture;

// ---------------------------------------------------------------- finding

class LogFind : public LogFixture {
 protected:
  // The default reads the newest line to the head of the table, as lines are appended at the end
  // of the file and the entry nearest the head decides. AtEnd turns this round, so that the oldest
  // line decides.
  void useLog(const std::vector<Text>& lines, InsertMode mode = InsertMode::AtFront) {
    readLogOf(lines, mode);
  }
};

// The line is logged on 15 March for a date on 20 March with 5 lead days. The distance between
// those two is 5 whatever day it is today, so the answer stays Handled from the 16th to the 20th.
// A year later the next date is 20 March 2025, 370 days after the logged one, and the old line no
// longer counts.
TEST_F(LogFind, ADateLoggedOnTheFirstDayOfItsWindowIsFoundOnTheOthers) {
  const DateValue nextDate = date(2024, 3, 20);
  settings.today = date(2024, 3, 15);  // 5 lead days: the first day of the window
  // No log exists yet, hence false; the line committed below creates it, and the readings after
  // that must succeed.
  EXPECT_FALSE(readLog(InsertMode::AtFront));
  EXPECT_EQ(findLogEntry("hans@box", "Geburtstag", nextDate, 5), LogResult::NotHandled);
  commitLogLine(formatLogLine("hans@box", "Geburtstag", settings.today));

  for (unsigned day = 16; day <= 20; ++day) {
    SCOPED_TRACE(day);
    settings.today = date(2024, 3, day);
    // Each simulated day starts like a new run, with an empty table filled from the file; without
    // the free, the entries of the days before would still be there.
    freeLogEntries();
    ASSERT_TRUE(readLog(InsertMode::AtFront));
    EXPECT_EQ(findLogEntry("hans@box", "Geburtstag", nextDate, 5), LogResult::Handled);
  }

  settings.today = date(2025, 3, 15);
  freeLogEntries();
  ASSERT_TRUE(readLog(InsertMode::AtFront));
  EXPECT_EQ(findLogEntry("hans@box", "Geburtstag", date(2025, 3, 20), 5), LogResult::NotHandled);
}

// The test is "logged date to next date, at most leadDays", with the limit included: 15 to 20
// March is 5 and passes, 15 to 21 March is 6 and fails. The difference must stay signed, for a
// logged date after the next one counts with any lead time: against 20 March 2023 it is -361. From
// 15 March 2024 to the same day in 2025 it is 365, so 364 lead days just miss it.
TEST_F(LogFind, TheDateMustLieWithinTheLeadDaysOrAfterTheNextDate) {
  useLog({"hans@box, Geb, 15.03.2024"});
  struct Case {
    DateValue nextDate;
    std::uint16_t leadDays;
    LogResult result;
  };
  const Case cases[] = {
      {date(2024, 3, 20), 5, LogResult::Handled},     // exactly leadDays before
      {date(2024, 3, 21), 5, LogResult::NotHandled},  // one day more
      {date(2024, 3, 15), 0, LogResult::Handled},     // the same day
      {date(2024, 3, 16), 0, LogResult::NotHandled},
      {date(2024, 3, 1), 0, LogResult::Handled},  // logged after the next date
      {date(2023, 3, 20), 5, LogResult::Handled},
      {date(2025, 3, 15), 365, LogResult::Handled},
      {date(2025, 3, 15), 364, LogResult::NotHandled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << dayOf(c.nextDate) << "." << monthOf(c.nextDate) << "."
                                      << yearOf(c.nextDate) << " lead " << c.leadDays);
    EXPECT_EQ(findLogEntry("hans@box", "GEB", c.nextDate, c.leadDays), c.result);
  }
}

// The query's occasion may come in any case, because both sides are compared upper-cased, and \x81
// and \x9A pair up as one letter in its two cases. The address gets no such treatment: another
// case, a trailing blank or the \x9A form makes it a different one. A mere beginning such as
// "Hochzeit" does not match either.
TEST_F(LogFind, TheOccasionMatchesInAnyCaseTheAddressOnlyExactly) {
  useLog({"hans@box, Hochzeitstag, 15.03.2024",
          "gl\x81"
          "ck@box, Gl\x81"
          "ckstag, 15.03.2024"});
  struct Case {
    const char* address;
    const char* occasion;
    LogResult result;
  };
  const Case cases[] = {
      {"hans@box", "Hochzeitstag", LogResult::Handled},
      {"hans@box", "HOCHZEITSTAG", LogResult::Handled},
      {"hans@box", "hOcHzEiTsTaG", LogResult::Handled},
      {"Hans@box", "Hochzeitstag", LogResult::NotHandled},
      {"HANS@BOX", "Hochzeitstag", LogResult::NotHandled},
      {"hans@box ", "Hochzeitstag", LogResult::NotHandled},
      {"hans@box", "Hochzeit", LogResult::NotHandled},
      {"gl\x81"
       "ck@box",
       "GL\x9A"
       "CKSTAG",
       LogResult::Handled},
      {"gl\x81"
       "ck@box",
       "gl\x81"
       "ckstag",
       LogResult::Handled},
      {"GL\x9A"
       "CK@BOX",
       "gl\x81"
       "ckstag",
       LogResult::NotHandled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address) + " / " + c.occasion);
    EXPECT_EQ(findLogEntry(c.address, c.occasion, date(2024, 3, 18), 5), c.result);
  }
}

// The next date is 18 March, so lines of 14 and 15 March lie 4 and 3 days before it and count
// within 5 lead days. The insert mode then settles which of them is met first. The line of 1
// January is 77 days old and is passed over, although it stands at the head, and the search goes
// on to the held-back one.
TEST_F(LogFind, TheNewestMatchingLineDecidesBetweenHandledAndHeldBack) {
  struct Case {
    const char* what;
    std::vector<Text> file;
    InsertMode mode;
    LogResult result;
  };
  const Case cases[] = {
      {"held back yesterday, sent today",
       {"!hans@box, Geb, 14.03.2024", "hans@box, Geb, 15.03.2024"},
       InsertMode::AtFront,
       LogResult::Handled},
      {"sent yesterday, held back today",
       {"hans@box, Geb, 14.03.2024", "!hans@box, Geb, 15.03.2024"},
       InsertMode::AtFront,
       LogResult::HeldBack},
      {"held back only", {"!hans@box, Geb, 14.03.2024"}, InsertMode::AtFront, LogResult::HeldBack},
      {"in file order the first line decides",
       {"!hans@box, Geb, 14.03.2024", "hans@box, Geb, 15.03.2024"},
       InsertMode::AtEnd,
       LogResult::HeldBack},
      {"a line too old does not decide",
       {"hans@box, Geb, 01.01.2024", "!hans@box, Geb, 15.03.2024"},
       InsertMode::AtEnd,
       LogResult::HeldBack},
      {"the mark only in front",
       {"hans!@box, Geb, 15.03.2024", "!!hans@box, Geb, 15.03.2024"},
       InsertMode::AtFront,
       LogResult::NotHandled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useLog(c.file, c.mode);
    EXPECT_EQ(findLogEntry("hans@box", "Geb", date(2024, 3, 18), 5), c.result);
  }
}

// One line can answer two queries differently. "!hans@box" is at the head: for the address
// "!hans@box" it is an exact match and means Handled, for "hans@box" it is the marked form and
// means HeldBack. A single "!" is added to the address, so "!!hans@box" belongs to "!hans@box" and
// says nothing about "hans@box". An empty address follows the same rule and matches a name that is
// just "!".
TEST_F(LogFind, AnAddressBeginningWithTheMarkIsMatchedAsWritten) {
  useLog({"!!hans@box, Geb, 14.03.2024", "!hans@box, Geb, 15.03.2024"});
  EXPECT_EQ(findLogEntry("!hans@box", "Geb", date(2024, 3, 18), 5), LogResult::Handled);
  EXPECT_EQ(findLogEntry("hans@box", "Geb", date(2024, 3, 18), 5), LogResult::HeldBack);
  useLog({"!!hans@box, Geb, 15.03.2024"});
  EXPECT_EQ(findLogEntry("!hans@box", "Geb", date(2024, 3, 18), 5), LogResult::HeldBack);
  EXPECT_EQ(findLogEntry("hans@box", "Geb", date(2024, 3, 18), 5), LogResult::NotHandled);
  useLog({"!, Geb, 15.03.2024"});
  EXPECT_EQ(findLogEntry("", "Geb", date(2024, 3, 18), 5), LogResult::HeldBack);
}

TEST_F(LogFind, AMissingLogFindsNothing) {
  EXPECT_FALSE(readLog(InsertMode::AtFront));
  EXPECT_EQ(findLogEntry("hans@box", "Geb", date(2024, 3, 18), 5), LogResult::NotHandled);
}

// The walk over the table from its head, written out plainly.
LogResult walkedAnswer(const std::string& address, const std::string& occasion, DateValue nextDate,
                       std::uint16_t leadDays) {
  // Upper-casing the query once is enough, since the entries already hold their occasion in that
  // form.
  const Text upper = upperCopy(occasion);
  for (const LogEntry& entry : logEntries) {
    const bool recent = daysBetween(entry.date, nextDate) <= leadDays;
    if (entry.name.str() == address && entry.occasion == upper && recent) {
      return LogResult::Handled;
    }
    // An entry cannot satisfy both tests, as a name is either the address or the address with "!"
    // before it. What decides is therefore the order of the entries and not the order of these two
    // tests.
    if (entry.name.str() == "!" + address && entry.occasion == upper && recent) {
      return LogResult::HeldBack;
    }
  }
  return LogResult::NotHandled;
}

TEST_F(LogFind, GivesTheAnswerOfTheWalkOnLargeRandomLogs) {
  // The pool is small on purpose, so that 5000 lines give many entries for the same address and
  // occasion and the first suitable one has to be picked among them. It holds two addresses that
  // differ in case alone, one that begins with "!", and an empty one; three of the occasions are
  // spellings of the same word.
  const std::vector<std::string> addresses = {
      "anna@box",    "Anna@box",  "bert@2:240/5", "*Zahnarzt", "!carl@box", "dora m\x81ller@box",
      "emil@box.de", "fritz@box", "gerd@box",     "hans@box",  "",          "x"};
  const std::vector<std::string> occasions = {"Geburtstag",
                                              "GEBURTSTAG",
                                              "geburtstag",
                                              "Namenstag",
                                              "Gl\x81"
                                              "ck",
                                              "Termin"};
  std::mt19937 random(20240315);
  auto pick = [&](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  // Logged dates spread over 1095 days from here, up to 1 January 2024. The queries reach 30 days
  // beyond both ends, so some lie before the whole log, where later entries count, and some behind
  // it, where short lead times find nothing recent.
  const DateValue first = date(2021, 1, 1);

  for (const InsertMode mode : {InsertMode::AtFront, InsertMode::AtEnd}) {
    SCOPED_TRACE(static_cast<int>(mode));
    std::vector<Text> lines;
    for (int i = 0; i < 5000; ++i) {
      std::string name = addresses[pick(addresses.size())];
      if (between(0, 3) == 0) {
        name = "!" + name;
      }
      const DateValue logged = addDays(first, between(0, 3 * 365));
      lines.emplace_back(name + ", " + occasions[pick(occasions.size())] + ", " +
                         std::to_string(dayOf(logged)) + "." + std::to_string(monthOf(logged)) +
                         "." + std::to_string(yearOf(logged)));
      if (between(0, 20) == 0) {
        lines.emplace_back("# Kommentar");
      }
    }
    readLogOf(lines, mode);
    ASSERT_GT(logEntries.size(), 4000u);

    // Indexed by the numeric values of LogResult: 0 for NotHandled, 1 for Handled, 2 for HeldBack.
    // Renumbering the enum would upset these counts.
    int counts[3] = {0, 0, 0};
    for (int q = 0; q < 4000; ++q) {
      std::string address = addresses[pick(addresses.size())];
      if (between(0, 9) == 0) {
        address = "!" + address;
      } else if (between(0, 19) == 0) {
        address = "unbekannt@box";
      }
      const std::string occasion = occasions[pick(occasions.size())];
      const DateValue nextDate = addDays(first, between(-30, 3 * 365 + 30));
      // About three in four queries use a short lead time of up to 14 days, which forces the
      // search past entries that match but are too old; the rest go up to 400 days.
      const auto leadDays =
          static_cast<std::uint16_t>(between(0, 3) == 0 ? between(0, 400) : between(0, 14));
      const LogResult expected = walkedAnswer(address, occasion, nextDate, leadDays);
      ++counts[static_cast<int>(expected)];
      ASSERT_EQ(findLogEntry(address, occasion, nextDate, leadDays), expected)
          << address << " / " << occasion << " lead " << leadDays;
    }
    // The queries reach all three answers, so the comparison means something.
    EXPECT_GT(counts[0], 100);
    EXPECT_GT(counts[1], 100);
    EXPECT_GT(counts[2], 100);
  }
}

TEST_F(LogFind, FollowsTheTableWhenItIsFreedReadAgainOrFilledDirectly) {
  dir_.write("JUBILOT.LOG",
             "anna@box, Geb, 15.03.2024\r\nbert@box, Geb, 15.03.2024\r\ncarl@box, Geb, "
             "15.03.2024\r\n");
  ASSERT_TRUE(readLog(InsertMode::AtFront));
  const DateValue next = date(2024, 3, 18);
  EXPECT_EQ(findLogEntry("bert@box", "Geb", next, 5), LogResult::Handled);

  // Read again after a change between the first and the last line: the
  // table has the same size and the same ends, the index must not be reused.
  dir_.write("JUBILOT.LOG",
             "anna@box, Geb, 15.03.2024\r\n!bert@box, Geb, 15.03.2024\r\ncarl@box, Geb, "
             "15.03.2024\r\n");
  freeLogEntries();
  ASSERT_TRUE(readLog(InsertMode::AtFront));
  EXPECT_EQ(findLogEntry("bert@box", "Geb", next, 5), LogResult::HeldBack);

  // Freeing alone must outdate the index: the table is now empty, while the index built for the
  // query before still knows bert@box.
  freeLogEntries();
  EXPECT_EQ(findLogEntry("bert@box", "Geb", next, 5), LogResult::NotHandled);

  dir_.write("JUBILOT.LOG",
             "anna@box, Geb, 15.03.2024\r\n!dora@box, Geb, 15.03.2024\r\ncarl@box, Geb, "
             "15.03.2024\r\n");
  ASSERT_TRUE(readLog(InsertMode::AtFront));
  EXPECT_EQ(findLogEntry("bert@box", "Geb", next, 5), LogResult::NotHandled);
  EXPECT_EQ(findLogEntry("dora@box", "Geb", next, 5), LogResult::HeldBack);

  freeLogEntries();
  // Entries put in directly must carry the occasion upper-cased, as the reader would store it; the
  // query's "Geb" is raised to "GEB" before the comparison.
  insertLogEntry(logEntries, newLogEntry("emil@box", "GEB", date(2024, 3, 15)),
                 InsertMode::AtFront);
  EXPECT_EQ(findLogEntry("emil@box", "Geb", next, 5), LogResult::Handled);
  EXPECT_EQ(findLogEntry("anna@box", "Geb", next, 5), LogResult::NotHandled);

  // Emptied and filled again to the same size.
  freeLogEntries();
  insertLogEntry(logEntries, newLogEntry("fritz@box", "GEB", date(2024, 3, 15)),
                 InsertMode::AtFront);
  EXPECT_EQ(findLogEntry("emil@box", "Geb", next, 5), LogResult::NotHandled);
  EXPECT_EQ(findLogEntry("fritz@box", "Geb", next, 5), LogResult::Handled);

  // This time nothing is freed: a single insert after a query must be enough to have the index
  // rebuilt. The new entry goes to the head, before the unmarked one for the same address, so the
  // answer changes from Handled to HeldBack.
  insertLogEntry(logEntries, newLogEntry("!fritz@box", "GEB", date(2024, 3, 16)),
                 InsertMode::AtFront);
  EXPECT_EQ(findLogEntry("fritz@box", "Geb", next, 5), LogResult::HeldBack);
}
}  // namespace
}  // namespace jubilot
