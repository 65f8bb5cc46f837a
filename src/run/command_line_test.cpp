/*
 * Feeds argument lists to parseCommandLine and checks the settings, the returned flags or the exit
 * code and message. The settings are global, so the tests reset them before a parse and again at
 * the end, to leave nothing behind for the next test. Bad arguments are observed by catching
 * RunStopped while a ScriptedConsole collects the output.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/stop.h"
#include "state/settings.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

TEST(ParseCommandLine, SetsTheSettingsOfEachSwitch) {
  resetSettings();
  // Mixes "-" with "/" and small letters with capitals, as both are accepted. Only /RM and the
  // parameter switches are left out or have their own tests.
  const CommandLineFlags flags = parseCommandLine(
      {"-v", "/r", "/Q", "/c", "/B", "/p", "/s", "/sl", "/SI", "/i", "/AL", "/dl", "/fc1", "/?"});
  EXPECT_TRUE(settings.verbose && settings.report && settings.quiet && settings.compact);
  EXPECT_TRUE(settings.batch && settings.pageMode && settings.sort && settings.sortLastName);
  EXPECT_TRUE(settings.sortInverse && settings.info && settings.help);
  EXPECT_FALSE(settings.reportOnlyWithMail);
  EXPECT_EQ(settings.listKind, ListKind::DateList);  // the last one wins
  // /fc1 is stored as level 2, one above its digit.
  EXPECT_EQ(settings.ftnCheckLevel, 2);
  EXPECT_FALSE(flags.daysGiven);
  EXPECT_FALSE(flags.logDaysGiven);
  resetSettings();
}

TEST(ParseCommandLine, Parameters) {
  struct Case {
    std::vector<std::string_view> args;
    unsigned listDays;
    unsigned logKeepDays;
    const char* ini;
    const char* buffer;
  };
  // 365 days, 0 log days and "JUBILOT.INI" are what the reset leaves, so each row also shows that
  // its switch leaves the other fields alone. "/D:5" followed by "/d:7" gives 7, and "/ADD:"
  // without a path is accepted.
  const Case cases[] = {
      {{"/D:0"}, 1, 0, "JUBILOT.INI", ""},
      {{"/D:abc"}, 1, 0, "JUBILOT.INI", ""},
      {{"/D:1000"}, 1000, 0, "JUBILOT.INI", ""},
      {{"/D:5", "/d:7"}, 7, 0, "JUBILOT.INI", ""},
      {{"/D:99999"}, 65535, 0, "JUBILOT.INI", ""},
      {{"/L:30"}, 365, 30, "JUBILOT.INI", ""},
      {{"/INI:C:\\TOOLS\\MY.INI"}, 365, 0, "MY.INI", ""},
      {{"/ini:/home/u/My.Ini"}, 365, 0, "My.Ini", ""},
      {{"/add:Mail.Buf"}, 365, 0, "JUBILOT.INI", "Mail.Buf"},
      {{"/ADD:"}, 365, 0, "JUBILOT.INI", ""},
  };
  for (const Case& c : cases) {
    resetSettings();
    parseCommandLine(c.args);
    EXPECT_EQ(settings.listDays, c.listDays) << c.args[0];
    EXPECT_EQ(settings.logKeepDays, c.logKeepDays) << c.args[0];
    EXPECT_EQ(settings.iniFileName.str(), c.ini) << c.args[0];
    EXPECT_EQ(settings.addBufferFile, c.buffer) << c.args[0];
  }
  resetSettings();
  // "/L:0" leaves logKeepDays at its reset value, so the flag alone tells that the switch was
  // given.
  const CommandLineFlags flags = parseCommandLine({"/L:0", "/ADD:x", "/RM"});
  EXPECT_TRUE(flags.logDaysGiven);
  EXPECT_FALSE(flags.daysGiven);
  EXPECT_TRUE(settings.addMode);
  EXPECT_TRUE(settings.report && settings.reportOnlyWithMail);
  resetSettings();
  // The path keeps its case; /V and /VCF: are two switches.
  parseCommandLine({"/vcf:Export/Alle.VCF", "/V"});
  EXPECT_TRUE(settings.vcfMode);
  EXPECT_EQ(settings.vcfFile, "Export/Alle.VCF");
  EXPECT_TRUE(settings.verbose);
  EXPECT_FALSE(settings.addMode);
  resetSettings();
}

TEST(ParseCommandLine, StopsOnTheFirstBadArgument) {
  struct Case {
    std::vector<std::string_view> args;
    int code;
    const char* message;
  };
  // The rows separate the codes: 14 for a missing slash or an unknown switch, 15 for a known one
  // with a bad parameter. In the last row "/L" lacks its colon and stops the walk before "/D:"
  // could give 15.
  const Case cases[] = {
      {{"V"}, 14, "Fehler: ung\x81ltige Option: V\n"},
      {{"/"}, 14, "Fehler: ung\x81ltige Option: /\n"},
      {{"/xyz"}, 14, "Fehler: ung\x81ltiger Schalter: /XYZ\n"},
      {{"-\x84"}, 14, "Fehler: ung\x81ltiger Schalter: /\x8E\n"},
      {{"/ADDX"}, 15, "Fehler: /ADD: Parameterformat falsch\n"},
      {{"/D:"}, 15, "Fehler: /D: Parameterformat falsch\n"},
      {{"/L:"}, 15, "Fehler: /L: Parameterformat falsch\n"},
      {{"/ics:"}, 15, "Fehler: /ICS: Parameterformat falsch\n"},
      {{"/ICS"}, 15, "Fehler: /ICS: Parameterformat falsch\n"},
      {{"/VCF"}, 15, "Fehler: /VCF: Parameterformat falsch\n"},
      {{"/vcf:"}, 15, "Fehler: /VCF: Parameterformat falsch\n"},
      {{"/VCFX"}, 15, "Fehler: /VCF: Parameterformat falsch\n"},
      {{"/V", "/L", "/D:"}, 14, "Fehler: ung\x81ltiger Schalter: /L\n"},
  };
  for (const Case& c : cases) {
    resetSettings();
    testing::ScriptedConsole console;
    try {
      parseCommandLine(c.args);
      // Reached only when the parse returns normally, which is a failure here.
      ADD_FAILURE() << c.args[0];
    } catch (const platform::RunStopped& stopped) {
      EXPECT_EQ(stopped.exitCode, c.code) << c.args[0];
    }
    EXPECT_EQ(console.output(), c.message);
  }
  resetSettings();
}

TEST(ParseCommandLine, TheCalendarPathKeepsItsLetterCase) {
  for (const char* path : {"Kalender/Familie.ICS", "../b\x84r.ics", "/home/u/J.ics"}) {
    resetSettings();
    // Kept in a named string, since the parser receives only a view of it.
    const std::string argument = std::string("-iCs:") + path;
    parseCommandLine({argument});
    EXPECT_EQ(settings.icsFile, path);
  }
  resetSettings();
  parseCommandLine({"/V"});
  EXPECT_EQ(settings.icsFile, "");
}

TEST(ParseCommandLine, GnuFormsEndTheWalk) {
  struct Case {
    std::vector<std::string_view> args;
    LongRequest request;
    bool verbose;
  };
  // "/nonsense" would stop the run with 14 but stands behind "--version" and is not looked at. A
  // switch before the GNU form still takes effect, one after it does not.
  const Case cases[] = {
      {{"--help"}, LongRequest::Help, false},
      {{"--version"}, LongRequest::Version, false},
      {{"/V", "--version", "/nonsense"}, LongRequest::Version, true},
      {{"--help", "/V", "--version"}, LongRequest::Help, false},
      {{"/V"}, LongRequest::None, true},
  };
  for (const Case& c : cases) {
    resetSettings();
    EXPECT_EQ(parseCommandLine(c.args).request, c.request) << c.args[0];
    EXPECT_EQ(settings.verbose, c.verbose) << c.args[0];
    // "--help" is reported through the request and leaves settings.help, the field of /H, unset.
    EXPECT_FALSE(settings.help) << c.args[0];
  }
  resetSettings();
}

}  // namespace
}  // namespace jubilot
