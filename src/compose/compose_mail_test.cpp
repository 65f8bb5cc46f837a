/*
 * Checks the send decision and the warning texts as plain functions, then composes mails in a
 * scratch directory and compares the returned mail, the files, log, report, console output and
 * counters. The fixtures fill the global settings and occasions that composeMail reads, and
 * commitMail joins composing to delivery so that files and log can be read back afterwards. A
 * second fixture adds a nodelist and switches the address check on. The settings, counters and
 * report lines are global, so loops over several cases have to reset them before each mail.
 */
#include "compose/compose_mail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/tables.h"
#include "fido/nodelist_config.h"
#include "output/delivery.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fresh_run.h"
#include "tests/support/nodelist_writer.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"
#include "tests/support/text_lines.h"

namespace jubilot {
namespace {

using testing::ScopedTempDir;
using testing::ScriptedConsole;

// The flags are bits: 4 blocks a mail that is decided without a question, 1 or 8 lets it out, and
// 2 alone does not. So 4 | 8 gives false although 8 is set, while 2 | 1 gives true.
TEST(SendDecision, ByActionBatchAndFlags) {
  struct Case {
    CheckFailAction action;
    bool batch;
    std::uint8_t flags;
    // Without a value the user has to be asked. An empty optional is not equal to false, so asking
    // and holding back cannot pass for each other in the comparison.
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
    // The casts print numbers in the failure message; a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(sendWithoutAsking(c.flags, c.action, c.batch), c.send)
        << int(c.action) << " " << c.batch << " " << int(c.flags);
  }
}

// Each row drops the flag that decided the row before, which fixes the precedence 4, 2, 1, 8. A
// row that names the wrong flag's text means that this order has changed.
TEST(CheckTexts, TheDecidingFlagSpeaks) {
  // The point number shows which texts cut the address down to its node: the unlisted system is
  // named as 2:240/5, while the name lines keep 2:240/5.7.
  const std::string address = "Hans Muster@2:240/5.7";
  struct Case {
    std::uint8_t flags;
    std::vector<std::string> question;
    std::string warning;
  };
  // The literals are split behind \x81 because a hex escape takes in every hex digit after it, and
  // the "be" of "berein" would be read as two more digits.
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
  // Order matters for the occasions: the birthday goes in first, and a later test reaches it
  // through occasions.front(). The log is read back from the program directory, the mails from
  // AUTOEXEC below the xp directory.
  void SetUp() override {
    FreshRunTest::SetUp();
    dir_.makeDir("xp/AUTOEXEC");
    settings.programDir = dir_.path();
    settings.xpPath = dir_.file("xp/");
    settings.today = makeDate(2026, 12, 21);
    settings.userName = "Erika";
    Occasion occasion;
    // The CFG name is in upper case, while the entries say "Geburtstag" or "geburtstag". Both find
    // this occasion, and the log keeps the spelling of the entry.
    occasion.name = "GEBURTSTAG";
    occasion.description = "Alles Gute";
    occasion.templateLines.push_back(TextLine{"Hallo $VORNAME!"});
    occasions.push_back(occasion);
    Occasion remind;
    // The leading "*" has to stand in the entry's occasion as well, since composeMail recognises a
    // remind mail by the entry and not by the occasion it finds.
    remind.name = "*ERINNERUNG";
    remind.description = "Denk dran";
    remind.templateLines.push_back(TextLine{"$ADRESSE hat $ANLASS"});
    occasions.push_back(remind);
    plain_.name = "ALTBOX";  // net type 0: plain messages
  }

  // A date three days after the fixture's today. The two dates lie 16801 days apart: 46 years of
  // 365 days are 16790, and 11 leap days come on top.
  static DateEntry due(const char* occasion) {
    return newDateEntry(occasion, makeDate(1980, 12, 24), makeDate(2026, 12, 24), 3, 16801);
  }

  std::string log() const { return dir_.read("JUBILOT.LOG"); }

  // Composes the mail and commits it with its log line, as the walk does;
  // gives what composeMail gave.
  static std::optional<LoggedMail> commitMail(const DateEntry& entry, std::string_view address,
                                              std::string_view alias, const ServerRecord& server,
                                              bool heldBack) {
    // The stop of a failing mail passes through here as an exception, so a composeMail that stops
    // leaves nothing to commit.
    std::optional<LoggedMail> logged = composeMail(entry, address, alias, server, heldBack);
    // A date that is passed over gives no value; then neither a file nor a log line may appear.
    if (logged) {
      Delivery delivery;
      delivery.commit(*logged);
      // Closed before returning, because the callers read the log and the mail files straight
      // afterwards.
      delivery.close();
    }
    return logged;
  }

  ScopedTempDir dir_;
  ServerRecord plain_;
};

// composeMail only composes: the mail and its log line come back for the
// caller to commit, and nothing is written yet.
TEST_F(ComposeMail, GivesTheMailAndItsLogLineAndWritesNothing) {
  ScriptedConsole console;
  const std::optional<LoggedMail> plain =
      composeMail(due("Geburtstag"), "anna@altbox.de", "", plain_, false);
  ASSERT_TRUE(plain.has_value());
  ASSERT_TRUE(plain->mail.has_value());
  EXPECT_EQ(plain->mail->fileName.str(), "JUB00001.msg");
  EXPECT_FALSE(plain->mail->zconnect);
  // The alias is empty, so composeMail uses the first name taken from the address for both, and
  // the greeting says "anna".
  EXPECT_EQ(plain->mail->bytes,
            "Empfaenger:  anna@altbox.de\r\nBetreff:     Alles Gute\r\nServer:      ALTBOX\r\n"
            "\r\nHallo anna!\r\n");
  // The date begins behind 65 characters. Address, occasion and commas take 14 + 2 + 10 + 1 = 27
  // of them, so 38 blanks follow.
  EXPECT_EQ(plain->logLine.str(),
            "anna@altbox.de, Geburtstag," + std::string(65 - 27, ' ') + "21.12.2026");

  const std::optional<LoggedMail> remind =
      composeMail(due("*Erinnerung"), "*Termine", "", plain_, false);
  ASSERT_TRUE(remind.has_value());
  ASSERT_TRUE(remind->mail.has_value());
  EXPECT_EQ(remind->mail->fileName.str(), "REMIND.zer");
  EXPECT_TRUE(remind->mail->zconnect);
  // Here the blank behind the second comma is part of the counted text: 8 + 2 + 11 + 2 = 23, which
  // leaves 42 more blanks.
  EXPECT_EQ(remind->logLine.str(),
            "*Termine, *Erinnerung, " + std::string(65 - 23, ' ') + "21.12.2026");

  // A server with a file name of its own and net type 2 gets a box file named after it, so the
  // number composeMail passes along does not show in the result.
  ServerRecord zbox = newServer("ZBOX");
  zbox.netType = 2;
  zbox.fileName = "ZBOX";
  zbox.userName = "erika";
  const std::optional<LoggedMail> boxed =
      composeMail(due("Geburtstag"), "bernd@zbox.de", "", zbox, false);
  ASSERT_TRUE(boxed.has_value() && boxed->mail.has_value());
  EXPECT_EQ(boxed->mail->fileName.str(), "ZBOX.ips");
  EXPECT_TRUE(boxed->mail->zconnect);

  // The plain mail and the box mail are counted, the latter although its file name has no number;
  // the remind mail is not. Counting happens while composing, before anything is committed.
  EXPECT_EQ(runState.mailCount, 2);
  EXPECT_FALSE(dir_.exists("JUBILOT.LOG"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_.file("xp/AUTOEXEC")));
}

TEST_F(ComposeMail, NumbersTheFilesAndLogsEachMail) {
  ScriptedConsole console;
  commitMail(due("Geburtstag"), "anna@altbox.de", "", plain_, false);
  commitMail(due("geburtstag"), "bernd@altbox.de", "", plain_, false);
  EXPECT_EQ(dir_.read("xp/AUTOEXEC/JUB00001.msg"),
            "Empfaenger:  anna@altbox.de\r\nBetreff:     Alles Gute\r\nServer:      ALTBOX\r\n"
            "\r\nHallo anna!\r\n");
  EXPECT_TRUE(dir_.exists("xp/AUTOEXEC/JUB00002.msg"));
  // The second address is one character longer, so one blank less keeps both dates in the same
  // column.
  EXPECT_EQ(log(), "anna@altbox.de, Geburtstag," + std::string(65 - 27, ' ') +
                       "21.12.2026\r\n"
                       "bernd@altbox.de, geburtstag," +
                       std::string(65 - 28, ' ') + "21.12.2026\r\n");
  EXPECT_EQ(runState.mailCount, 2);
  EXPECT_EQ(runState.reportEvents, 2);
  // Neither the server name nor the recipients are FidoNet addresses, so there is no mismatch to
  // report and the console stays silent.
  EXPECT_EQ(console.output(), "");
  // mailLines is a shared buffer; composeMail empties it at both ends so that no body runs into
  // the next mail.
  EXPECT_TRUE(mailLines.empty());
}

TEST_F(ComposeMail, ReportLinesAndTheMismatchWarning) {
  settings.report = true;
  ServerRecord zbox;
  zbox.name = "ZBOX";
  zbox.netType = 0;
  ScriptedConsole console;
  // The recipient is a FidoNet address and the server name is not, which is the mismatch. It warns
  // but does not hold the mail back.
  commitMail(due("Geburtstag"), "Hans@2:240/5", "", zbox, false);
  // Without a server name there is nothing to compare, so no mismatch arises even though the
  // recipient is an internet address. The report then names the default server.
  commitMail(due("Geburtstag"), "eva@example.com", "", ServerRecord{}, false);
  EXPECT_EQ(testing::linesOf(reportLines),
            (std::vector<std::string>{
                "Hans@2:240/5 via ZBOX, Geburtstag, 21.12.2026",
                "  Warnung: Adressierungsart von Adresse und Server passt nicht zusammen!",
                "",
                "eva@example.com via XP-Default-Server, Geburtstag, 21.12.2026",
            }));
  // A mismatch alone already brings the closing line on the console, whereas the report gets that
  // line only after a failed address check.
  EXPECT_EQ(console.output(),
            "\nHans@2:240/5\n"
            "  Warnung: Adressierungsart von Adresse und Server passt nicht zusammen!\n"
            "  Die Mail wurde trotzdem abgeschickt!\n\n");
}

TEST_F(ComposeMail, RemindMailsGoToTheUserAndAreNotCounted) {
  // Switched on so that the empty report further down proves the remind mail is left out, and not
  // merely that reporting was off.
  settings.report = true;
  ScriptedConsole console;
  commitMail(due("*Erinnerung"), "*Termine", "", plain_, false);
  const std::string mail = dir_.read("xp/AUTOEXEC/REMIND.zer");
  // The recipient is settings.userName; the address of the entry turns up only in the body,
  // through the template.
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
  commitMail(due("Geburtstag"), "anna@altbox.de", "", plain_, false);
  // The exit code is needed, so the exception is caught by hand. In these tests a stop of the run
  // arrives as RunStopped instead of ending the process.
  try {
    commitMail(due("Hochzeit"), "anna@altbox.de", "", plain_, false);
    FAIL() << "no stop";
  } catch (const platform::RunStopped& stopped) {
    EXPECT_EQ(stopped.exitCode, 12);
  }
  EXPECT_EQ(console.output(), "Fehler: Anlass Hochzeit nicht in CFG vorhanden.\n");
  // The mail before stays written and logged; the failed one is not logged.
  EXPECT_TRUE(dir_.exists("xp/AUTOEXEC/JUB00001.msg"));
  EXPECT_EQ(log(), "anna@altbox.de, Geburtstag," + std::string(65 - 27, ' ') + "21.12.2026\r\n");
}

TEST_F(ComposeMail, AnOccasionWithoutSubjectCountsAsMissing) {
  // The name still matches; the empty description alone makes the lookup treat the occasion as
  // absent.
  occasions.front().description = "";
  ScriptedConsole console;
  EXPECT_THROW(commitMail(due("Geburtstag"), "anna@altbox.de", "", plain_, false),
               platform::RunStopped);
  EXPECT_EQ(console.output(), "Fehler: Anlass Geburtstag nicht in CFG vorhanden.\n");
}

TEST_F(ComposeMail, AMailThatCannotBeWrittenIsNotLogged) {
  // An existing line makes the later comparison strict: the log must be neither extended nor
  // rewritten.
  dir_.write("JUBILOT.LOG", "# Log\r\n");
  // AUTOEXEC is a file now: the mail cannot be created.
  dir_.write("xp2/AUTOEXEC", "");
  settings.xpPath = dir_.file("xp2/");
  ScriptedConsole console;
  // The mail has to be written before its log line. The other way round, the date would count as
  // done and the lost mail would not go out on the next run.
  EXPECT_THROW(commitMail(due("Geburtstag"), "anna@altbox.de", "", plain_, false),
               platform::RunStopped);
  EXPECT_EQ(log(), "# Log\r\n");
  EXPECT_EQ(console.output(),
            "Fehler: Schreibfehler bei " + dir_.file("xp2/AUTOEXEC/JUB00001.msg") + "\n");
}

// The check before sending: a nodelist of 2:240 in the CrossPoint tree and
// a FidoNet box, the check switched on.
class ComposeCheckedMail : public ComposeMail {
 protected:
  void SetUp() override {
    ComposeMail::SetUp();
    testing::NodelistWriter w;
    const int nodes = w.addList("NODELIST.001", false);
    const int points = w.addList("POINTS.PVT", true);
    // Against these two entries the addresses used below give fixed flags: Otto@2:240/99 is an
    // unlisted node (4), Paula@2:240/5.1 a point under another name (2), Otto@2:240/5.9 an
    // unlisted point (1), Hans Mustermann@2:240/5 a node under another name (8), and Hans
    // Muster@2:240/5 passes with 0.
    w.addNode(nodes, 2, 240, 5, "Box_F\x81nf,Hamburg,Hans_Muster,49-40-555555,9600,CM");
    w.addPoint(points, 2, 240, 5, 1, "Punkt_Eins,Hamburg,Paul_Punkt,-Unpublished-,9600");
    w.writeTo(dir_.file("xp/"));
    settings.fidoAddressCheck = true;
    // The server name is itself a FidoNet address, so the mismatch warning stays out of the
    // expected texts for FidoNet recipients.
    fido_.name = "2:240/5";
  }
  void TearDown() override {
    // The nodelist state is global; left open after a failed case, it would reach into the next
    // test.
    closeNodelist();
    ComposeMail::TearDown();
  }

  // Looks for number 1 only, so within a loop the mail counter must be back at 0 before each mail.
  bool mailWritten() const { return dir_.exists("xp/AUTOEXEC/JUB00001.msg"); }
  // Builds the expected log line with the date behind 65 characters: "Otto@2:240/99" gives a text
  // of 27 and thus 38 blanks. The text must not be longer than 65, since the subtraction is
  // unsigned.
  static std::string logLine(const std::string& address) {
    const std::string line = address + ", Geburtstag, ";
    return line + std::string(65 - line.size(), ' ') + "21.12.2026\r\n";
  }
  // Settings and counters for one more mail in a loop of cases.
  static void nextCase(CheckFailAction action, bool batch) {
    settings.checkFailAction = action;
    settings.batch = batch;
    // With the counter back at 0 the next mail is JUB00001.msg again, the name that mailWritten
    // and clearOutput expect.
    runState.mailCount = 0;
    runState.reportEvents = 0;
    freeTextList(reportLines);
  }
  // Must run before each case, or the file and log lines of the case before would be taken for its
  // own. Removing a file that does not exist is no error, so it also fits the first case and those
  // after a held-back mail.
  void clearOutput() const {
    dir_.write("JUBILOT.LOG", "");
    std::filesystem::remove(dir_.file("xp/AUTOEXEC/JUB00001.msg"));
  }
  static std::vector<std::string> report() { return testing::linesOf(reportLines); }

  ServerRecord fido_;
};

TEST_F(ComposeCheckedMail, SendsAsksOrHoldsBackByActionBatchAndFlags) {
  struct Case {
    CheckFailAction action;
    bool batch;
    const char* keys;
    const char* address;
    bool sent;
    // Tells whether a question was asked: 0 with a key waiting means it was never read. In "x?N"
    // the first two keys are no answer and are passed over, which makes 3.
    std::size_t keysRead;
  };
  const Case cases[] = {
      {CheckFailAction::Query, false, "", "Hans Muster@2:240/5", true, 0},  // flags 0
      {CheckFailAction::Send, false, "", "Otto@2:240/99", true, 0},         // 4
      {CheckFailAction::Send, false, "", "Paula@2:240/5.1", true, 0},       // 2
      {CheckFailAction::Query, false, "j", "Otto@2:240/99", true, 1},
      {CheckFailAction::Query, false, "J", "Otto@2:240/99", true, 1},
      {CheckFailAction::Query, false, "n", "Otto@2:240/99", false, 1},
      {CheckFailAction::Query, false, "x?N", "Otto@2:240/99", false, 3},
      {CheckFailAction::Query, false, "", "Otto@2:240/99", false, 0},   // end of input: no
      {CheckFailAction::Query, false, "j", "Otto@2:240/5.9", true, 1},  // 1
      {CheckFailAction::Query, true, "j", "Otto@2:240/99", false, 0},
      {CheckFailAction::Query, true, "", "Otto@2:240/5.9", true, 0},
      {CheckFailAction::Trash, false, "", "Otto@2:240/99", false, 0},
      {CheckFailAction::Trash, false, "", "Paula@2:240/5.1", false, 0},
      {CheckFailAction::Trash, false, "", "Otto@2:240/5.9", true, 0},
      {CheckFailAction::Trash, false, "", "Hans Mustermann@2:240/5", true, 0},  // 8
      {CheckFailAction::Trash, true, "", "Otto@2:240/99.1", false, 0},          // 1 and 4
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.address) + " " +
                             std::to_string(static_cast<int>(c.action)) + " " +
                             std::to_string(c.batch) + " " + c.keys;
    nextCase(c.action, c.batch);
    clearOutput();
    ScriptedConsole console(c.keys);
    const std::optional<LoggedMail> logged =
        commitMail(due("Geburtstag"), c.address, "", fido_, false);
    ASSERT_TRUE(logged.has_value()) << what;
    EXPECT_EQ(logged->mail.has_value(), c.sent) << what;  // held back: the log line alone
    EXPECT_EQ(mailWritten(), c.sent) << what;
    // A held-back mail is logged as well, with "!" in front of the address; that mark lets a later
    // run recognise the date.
    EXPECT_EQ(log(), logLine((c.sent ? "" : "!") + std::string(c.address))) << what;
    EXPECT_EQ(runState.mailCount, c.sent ? 1 : 0) << what;
    // Counted for held-back mails too, and independently of settings.report, which is not switched
    // on here.
    EXPECT_EQ(runState.reportEvents, 1) << what;
    EXPECT_EQ(console.keysRead(), c.keysRead) << what;
    EXPECT_FALSE(nodelist.open) << what;
  }
}

// The question, the console lines, the report, the log and the mail after
// the answer, for an unlisted system and for a point under another name.
TEST_F(ComposeCheckedMail, TheQuestionAndItsTexts) {
  // The console and the report show the same warning in different forms: the report keeps the two
  // lines of a name warning as one entry with CR LF inside, the console prints them separately.
  // The listed name appears as "Paul Punkt", with a blank for the underscore of the nodelist.
  struct Case {
    const char* keys;
    const char* address;
    std::string console;
    std::vector<std::string> report;
    bool sent;
  };
  const Case cases[] = {
      {"n",
       "Otto@2:240/99",
       "\n"
       "Ungelistetes System: 2:240/99 (Otto@2:240/99)\n"
       "\n"
       "Trotzdem absenden (j/n)? N\n"
       "\n"
       "Otto@2:240/99\n"
       "  Warnung: Ungelistetes System: 2:240/99\n"
       "  Die Mail wurde nicht abgeschickt!\n"
       "\n",
       {"Otto@2:240/99 via 2:240/5, Geburtstag, 21.12.2026",
        "  Warnung: Ungelistetes System: 2:240/99", "  Die Mail wurde nicht abgeschickt!", ""},
       false},
      {"j",
       "Paula@2:240/5.1",
       "\n"
       "Username stimmt nicht mit Pointlisteneintrag \x81"
       "berein:\n"
       "Jubilot:   Paula@2:240/5.1\n"
       "Nodeliste: Paul Punkt@2:240/5.1\n"
       "\n"
       "Trotzdem absenden (j/n)? J\n"
       "\n"
       "Paula@2:240/5.1\n"
       "  Warnung: Username stimmt nicht mit Pointlisteneintrag \x81"
       "berein:\n"
       "           Paul Punkt@2:240/5.1\n"
       "  Die Mail wurde trotzdem abgeschickt!\n"
       "\n",
       {"Paula@2:240/5.1 via 2:240/5, Geburtstag, 21.12.2026",
        "  Warnung: Username stimmt nicht mit Pointlisteneintrag \x81"
        "berein:\r\n"
        "           Paul Punkt@2:240/5.1",
        "  Die Mail wurde trotzdem abgeschickt!", ""},
       true},
  };
  settings.report = true;
  for (const Case& c : cases) {
    nextCase(CheckFailAction::Query, false);
    clearOutput();
    ScriptedConsole console(c.keys);
    // The closing line on the console comes with the commit, not with composing, so this output
    // can only be compared after both steps.
    commitMail(due("Geburtstag"), c.address, "", fido_, false);
    EXPECT_EQ(console.output(), c.console) << c.address;
    EXPECT_EQ(report(), c.report) << c.address;
    EXPECT_EQ(log(), logLine((c.sent ? "" : "!") + std::string(c.address))) << c.address;
    EXPECT_EQ(mailWritten(), c.sent) << c.address;
    EXPECT_EQ(runState.mailCount, c.sent ? 1 : 0) << c.address;
  }
}

TEST_F(ComposeCheckedMail, BatchAndTrashDecideWithoutAQuestion) {
  settings.report = true;
  settings.batch = true;
  ScriptedConsole console;
  // Batch mode must not wait for a key: the unlisted node is held back without a question.
  commitMail(due("Geburtstag"), "Otto@2:240/99", "", fido_, false);
  settings.batch = false;
  settings.checkFailAction = CheckFailAction::Trash;
  // Trash still sends this one, because an unlisted point (1) at a listed node is no reason to
  // hold a mail back.
  commitMail(due("Geburtstag"), "Otto@2:240/5.9", "", fido_, false);
  commitMail(due("Geburtstag"), "Hans Mustermann@2:240/5", "", fido_, false);
  EXPECT_EQ(console.output(),
            "\nOtto@2:240/99\n"
            "  Warnung: Ungelistetes System: 2:240/99\n"
            "  Die Mail wurde nicht abgeschickt!\n\n"
            "\nOtto@2:240/5.9\n"
            "  Warnung: User steht nicht in der Pointliste!\n"
            "  Die Mail wurde trotzdem abgeschickt!\n\n"
            "\nHans Mustermann@2:240/5\n"
            "  Warnung: Username stimmt nicht mit Nodelisteneintrag \x81"
            "berein (Onlineuser?):\n"
            "           Hans Muster@2:240/5\n"
            "  Die Mail wurde trotzdem abgeschickt!\n\n");
  // The held-back mail used no number.
  EXPECT_TRUE(dir_.exists("xp/AUTOEXEC/JUB00001.msg"));
  EXPECT_TRUE(dir_.exists("xp/AUTOEXEC/JUB00002.msg"));
  EXPECT_FALSE(dir_.exists("xp/AUTOEXEC/JUB00003.msg"));
  EXPECT_EQ(log(), logLine("!Otto@2:240/99") + logLine("Otto@2:240/5.9") +
                       logLine("Hans Mustermann@2:240/5"));
  // Each mail adds four entries: its own line, the warning, the closing line and an empty one. The
  // two-line name warning counts once, and entries 5 and 6 are the warning and closing line of the
  // second mail.
  EXPECT_EQ(report().size(), 4u + 4u + 4u);
  EXPECT_EQ(report()[5], "  Warnung: User steht nicht in der Pointliste!");
  EXPECT_EQ(report()[6], "  Die Mail wurde trotzdem abgeschickt!");
}

// Every case passes heldBack as true, as if the log already held a "!" line for the date. The
// silence ends as soon as the mail can go out without a question or the check passes.
TEST_F(ComposeCheckedMail, AHeldBackMailStaysSilentWhileTheCheckFails) {
  struct Case {
    CheckFailAction action;
    bool batch;
    const char* address;
    bool sent;
  };
  const Case cases[] = {
      // Asked about before: not asked again, nothing happens.
      {CheckFailAction::Query, false, "Otto@2:240/99", false},
      {CheckFailAction::Query, false, "Otto@2:240/5.9", false},
      {CheckFailAction::Query, true, "Otto@2:240/99", false},
      {CheckFailAction::Trash, false, "Paula@2:240/5.1", false},
      // Decided without a question to send: it goes out now.
      {CheckFailAction::Query, true, "Otto@2:240/5.9", true},
      {CheckFailAction::Trash, false, "Hans Mustermann@2:240/5", true},
      {CheckFailAction::Send, false, "Otto@2:240/99", true},
      // The check passes now: written normally.
      {CheckFailAction::Query, false, "Hans Muster@2:240/5", true},
  };
  settings.report = true;
  for (const Case& c : cases) {
    const std::string what = std::string(c.address) + " " +
                             std::to_string(static_cast<int>(c.action)) + " " +
                             std::to_string(c.batch);
    nextCase(c.action, c.batch);
    clearOutput();
    // The waiting keys would answer yes to a question asked by mistake, so such a question would
    // show both in the keys read and in a mail sent.
    ScriptedConsole console("jjj");
    const std::optional<LoggedMail> logged =
        commitMail(due("Geburtstag"), c.address, "", fido_, true);
    EXPECT_EQ(logged.has_value(), c.sent) << what;  // passed over: nothing to commit
    EXPECT_EQ(console.keysRead(), 0u) << what;
    EXPECT_EQ(mailWritten(), c.sent) << what;
    EXPECT_EQ(runState.mailCount, c.sent ? 1 : 0) << what;
    // Unlike the first time a mail is held back, passing over it again is no event of the report.
    EXPECT_EQ(runState.reportEvents, c.sent ? 1 : 0) << what;
    if (c.sent) {
      EXPECT_EQ(log(), logLine(c.address)) << what;
      EXPECT_FALSE(reportLines.empty()) << what;
    } else {
      EXPECT_EQ(console.output(), "") << what;
      EXPECT_EQ(log(), "") << what;
      EXPECT_TRUE(reportLines.empty()) << what;
    }
    EXPECT_FALSE(nodelist.open) << what;
  }
}

TEST_F(ComposeCheckedMail, NoLookupWithoutTheCheckOrForOtherAddresses) {
  // Without its index any lookup ends the run with exit code 17, so the mails that follow get
  // through only if they are not looked up.
  std::filesystem::remove(dir_.file("xp/FIDO/nodelist.idx"));
  ScriptedConsole console;
  // The check is on: an address that is no FidoNet address, a remind mail
  // and a bare node without "@" are not looked up.
  commitMail(due("Geburtstag"), "anna@altbox.de", "", plain_, false);
  commitMail(due("*Erinnerung"), "*Termine", "", plain_, false);
  // The missing "@" alone keeps this node from being looked up; it still counts as a FidoNet
  // address, so it fits the server and brings no mismatch warning.
  commitMail(due("Geburtstag"), "2:240/99", "", fido_, false);
  settings.fidoAddressCheck = false;
  commitMail(due("Geburtstag"), "Otto@2:240/99", "", fido_, false);
  EXPECT_EQ(console.output(), "");
  // The two birthday mails sent with the check on and the one sent with it off; the remind mail
  // takes no number.
  EXPECT_EQ(runState.mailCount, 3);
  // With the check on, a FidoNet address needs the index.
  settings.fidoAddressCheck = true;
  EXPECT_EQ(
      testing::stopCode([&] { commitMail(due("Geburtstag"), "Otto@2:240/99", "", fido_, false); }),
      17);
  EXPECT_EQ(console.output(), "Fehler: Nodelistenindex nicht gefunden\n");
  // The check runs before the counter is raised, so the stopped mail has used no number.
  EXPECT_EQ(runState.mailCount, 3);
}

TEST_F(ComposeCheckedMail, AReadFailureOfTheIndexLeavesTheNodelistClosed) {
  // The index stays in place while the list it points into is now empty, so the lookup finds its
  // entry but fails on reading the list.
  dir_.write("xp/FIDO/NODELIST.001", "");
  ScriptedConsole console;
  EXPECT_EQ(
      testing::stopCode([&] { commitMail(due("Geburtstag"), "Hans@2:240/5", "", fido_, false); }),
      100);
  EXPECT_EQ(console.output(), "Fehler: Lesefehler bei " + dir_.file("xp/FIDO/NODELIST.001") + "\n");
  // The nodelist is opened through a local object in checkRecipient, which closes it while the
  // exception passes through.
  EXPECT_FALSE(nodelist.open);
  EXPECT_FALSE(mailWritten());
  // The stop comes before composing has a log line to hand over, so the date stays open for the
  // next run.
  EXPECT_EQ(log(), "");
}

}  // namespace
}  // namespace jubilot
