#include "compose/compose_mail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/tables.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::ScopedTempDir;
using testing::ScriptedConsole;

TEST(SendDecision, ByActionBatchAndFlags) {
  struct Case {
    CheckFailAction action;
    bool batch;
    std::uint8_t flags;
    std::optional<bool> send;
  };
  const Case cases[] = {
      {CheckFailAction::Send, false, 4, true},
      {CheckFailAction::Send, true, 2, true},
      {CheckFailAction::Query, false, 1, std::nullopt},
      {CheckFailAction::Query, false, 4, std::nullopt},
      {CheckFailAction::Query, true, 4, false},
      {CheckFailAction::Query, true, 1, true},
      {CheckFailAction::Trash, false, 1, true},
      {CheckFailAction::Trash, false, 8, true},
      {CheckFailAction::Trash, false, 2, false},
      {CheckFailAction::Trash, false, 4, false},
      {CheckFailAction::Trash, false, 4 | 8, false},
      {CheckFailAction::Trash, false, 2 | 1, true},
      {CheckFailAction::Trash, true, 2 | 8, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sendWithoutAsking(c.flags, c.action, c.batch), c.send)
        << int(c.action) << " " << c.batch << " " << int(c.flags);
  }
}

TEST(CheckTexts, TheDecidingFlagSpeaks) {
  const std::string address = "Hans Muster@2:240/5.7";
  struct Case {
    std::uint8_t flags;
    std::vector<std::string> question;
    std::string warning;
  };
  const Case cases[] = {
      {4 | 2 | 1 | 8,
       {"Ungelistetes System: 2:240/5 (Hans Muster@2:240/5.7)"},
       "  Warnung: Ungelistetes System: 2:240/5"},
      {2 | 1 | 8,
       {"Username stimmt nicht mit Pointlisteneintrag \x81"
        "berein:",
        "Jubilot:   Hans Muster@2:240/5.7", "Nodeliste: Hans Mustermann@2:240/5.7"},
       "  Warnung: Username stimmt nicht mit Pointlisteneintrag \x81"
       "berein:\r\n"
       "           Hans Mustermann@2:240/5.7"},
      {1 | 8,
       {"User steht nich in der Pointliste: Hans Muster@2:240/5.7"},
       "  Warnung: User steht nicht in der Pointliste!"},
      {8,
       {"Username stimmt nicht mit Nodelisteneintrag \x81"
        "berein (Onlineuser?):",
        "Jubilot:   Hans Muster@2:240/5.7", "Nodeliste: Hans Mustermann@2:240/5.7"},
       "  Warnung: Username stimmt nicht mit Nodelisteneintrag \x81"
       "berein (Onlineuser?):\r\n"
       "           Hans Mustermann@2:240/5.7"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> question;
    for (const Text& line : checkQuestionLines(c.flags, address, "Hans Mustermann")) {
      question.push_back(line.str());
    }
    EXPECT_EQ(question, c.question) << int(c.flags);
    EXPECT_EQ(checkWarning(c.flags, address, "Hans Mustermann").str(), c.warning) << int(c.flags);
  }
}

// A program directory and a CrossPoint tree in a scratch directory, one
// occasion, no signature, today 21.12.2026.
class ComposeMail : public testing::FreshRunTest {
 protected:
  void SetUp() override {
    FreshRunTest::SetUp();
    dir_.makeDir("xp/AUTOEXEC");
    settings.programDir = dir_.path();
    settings.xpPath = dir_.file("xp/");
    settings.today = makeDate(2026, 12, 21);
    settings.userName = "Erika";
    Occasion occasion;
    occasion.name = "GEBURTSTAG";
    occasion.description = "Alles Gute";
    occasion.templateLines.push_back(TextLine{"Hallo $VORNAME!"});
    occasions.push_back(occasion);
    Occasion remind;
    remind.name = "*ERINNERUNG";
    remind.description = "Denk dran";
    remind.templateLines.push_back(TextLine{"$ADRESSE hat $ANLASS"});
    occasions.push_back(remind);
    plain_.name = "ALTBOX";  // net type 0: plain messages
  }

  static DateEntry due(const char* occasion) {
    return newDateEntry(occasion, makeDate(1980, 12, 24), makeDate(2026, 12, 24), 3, 16801);
  }

  std::string log() const { return dir_.read("JUBILOT.LOG"); }

  ScopedTempDir dir_;
  ServerRecord plain_;
};

TEST_F(ComposeMail, NumbersTheFilesAndLogsEachMail) {
  ScriptedConsole console;
  composeMail(due("Geburtstag"), "anna@altbox.de", "", plain_, false);
  composeMail(due("geburtstag"), "bernd@altbox.de", "", plain_, false);
  EXPECT_EQ(dir_.read("xp/AUTOEXEC/JUB00001.MSG"),
            "Empfaenger:  anna@altbox.de\r\nBetreff:     Alles Gute\r\nServer:      ALTBOX\r\n"
            "\r\nHallo anna!\r\n");
  EXPECT_TRUE(dir_.exists("xp/AUTOEXEC/JUB00002.MSG"));
  EXPECT_EQ(log(), "anna@altbox.de, Geburtstag," + std::string(65 - 27, ' ') +
                       "21.12.2026\r\n"
                       "bernd@altbox.de, geburtstag," +
                       std::string(65 - 28, ' ') + "21.12.2026\r\n");
  EXPECT_EQ(runState.mailCount, 2);
  EXPECT_EQ(runState.reportEvents, 2);
  EXPECT_EQ(console.output(), "");
  EXPECT_TRUE(mailLines.empty());
}

TEST_F(ComposeMail, ReportLinesAndTheMismatchWarning) {
  settings.report = true;
  ServerRecord zbox;
  zbox.name = "ZBOX";
  zbox.netType = 0;
  ScriptedConsole console;
  composeMail(due("Geburtstag"), "Hans@2:240/5", "", zbox, false);
  composeMail(due("Geburtstag"), "eva@example.com", "", ServerRecord{}, false);
  std::vector<std::string> report;
  for (const TextLine& line : reportLines) {
    report.push_back(line.text.str());
  }
  EXPECT_EQ(report, (std::vector<std::string>{
                        "Hans@2:240/5 via ZBOX, Geburtstag, 21.12.2026",
                        "  Warnung: Adressierungsart von Adresse und Server passt nicht zusammen!",
                        "",
                        "eva@example.com via XP-Default-Server, Geburtstag, 21.12.2026",
                    }));
  EXPECT_EQ(console.output(),
            "\nHans@2:240/5\n"
            "  Warnung: Adressierungsart von Adresse und Server passt nicht zusammen!\n"
            "  Die Mail wurde trotzdem abgeschickt!\n\n");
}

TEST_F(ComposeMail, RemindMailsGoToTheUserAndAreNotCounted) {
  settings.report = true;
  ScriptedConsole console;
  composeMail(due("*Erinnerung"), "*Termine", "", plain_, false);
  const std::string mail = dir_.read("xp/AUTOEXEC/REMIND.ZER");
  EXPECT_NE(mail.find("EMP: Erika\r\nABS: Jan Berger@2:2426/1120.17\r\nBET: Denk dran\r\n"),
            std::string::npos)
      << mail;
  EXPECT_NE(mail.find("\r\n\r\n*Termine hat *Erinnerung\r\n"), std::string::npos) << mail;
  EXPECT_EQ(runState.mailCount, 0);
  EXPECT_EQ(runState.reportEvents, 0);
  EXPECT_TRUE(reportLines.empty());
  EXPECT_EQ(log(), "*Termine, *Erinnerung, " + std::string(65 - 23, ' ') + "21.12.2026\r\n");
}

TEST_F(ComposeMail, AMissingOccasionStopsWithTwelve) {
  ScriptedConsole console;
  composeMail(due("Geburtstag"), "anna@altbox.de", "", plain_, false);
  try {
    composeMail(due("Hochzeit"), "anna@altbox.de", "", plain_, false);
    FAIL() << "no stop";
  } catch (const platform::RunStopped& stopped) {
    EXPECT_EQ(stopped.exitCode, 12);
  }
  EXPECT_EQ(console.output(), "Fehler: Anlass Hochzeit nicht in CFG vorhanden.\n");
  // The mail before stays written and logged; the failed one is not logged.
  EXPECT_TRUE(dir_.exists("xp/AUTOEXEC/JUB00001.MSG"));
  EXPECT_EQ(log(), "anna@altbox.de, Geburtstag," + std::string(65 - 27, ' ') + "21.12.2026\r\n");
}

TEST_F(ComposeMail, AnOccasionWithoutSubjectCountsAsMissing) {
  occasions.front().description = "";
  ScriptedConsole console;
  EXPECT_THROW(composeMail(due("Geburtstag"), "anna@altbox.de", "", plain_, false),
               platform::RunStopped);
  EXPECT_EQ(console.output(), "Fehler: Anlass Geburtstag nicht in CFG vorhanden.\n");
}

TEST_F(ComposeMail, AMailThatCannotBeWrittenIsNotLogged) {
  dir_.write("JUBILOT.LOG", "# Log\r\n");
  // AUTOEXEC is a file now: the mail cannot be created.
  dir_.write("xp2/AUTOEXEC", "");
  settings.xpPath = dir_.file("xp2/");
  ScriptedConsole console;
  EXPECT_THROW(composeMail(due("Geburtstag"), "anna@altbox.de", "", plain_, false),
               platform::RunStopped);
  EXPECT_EQ(log(), "# Log\r\n");
  EXPECT_EQ(console.output(),
            "Fehler: Schreibfehler bei " + dir_.file("xp2/AUTOEXEC/JUB00001.MSG") + "\n");
}

}  // namespace
}  // namespace jubilot
