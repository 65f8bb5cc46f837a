/*
 * Checks how readServerBoxes() completes the entries of `servers`, and defaultBox and
 * defaultFidoBox, from XPOINT2.CFG and BOXEN.DB1. The fixture points settings.xpPath at a
 * temporary directory; a test adds servers by name, writes the two files there, runs the step and
 * compares the records field by field. Failures arrive as RunStopped with exit code 1, and
 * stopCode() turns them into a code and the printed text. The tables and settings are shared
 * globals, so a test that reads successfully more than once calls freeAllTables() in between. One
 * test follows a completed box on into a mail file, and the last checks netTypeName().
 */
#include "output/server_boxes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/tables.h"
#include "output/mail_writer.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "tests/support/box_db_writer.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::boxDbBytes;
using testing::BoxDbLayout;
using testing::boxRecord;
using testing::standardBoxFields;

// What a completed server should hold. The sender address is not among the members, so tests that
// care about `email` compare it on their own.
struct Expected {
  std::string user;
  std::string file;
  std::string real;
  std::string point;
  std::string domain;
  std::uint8_t netType;
  std::uint8_t script;
};

// Compares with EXPECT, not ASSERT, so one wrong field does not hide the others. The server's name
// is not compared; it only labels a failure, since many calls share these lines.
void expectBox(const ServerRecord& s, const Expected& e) {
  EXPECT_EQ(s.userName.str(), e.user) << s.name.str();
  EXPECT_EQ(s.fileName.str(), e.file) << s.name.str();
  EXPECT_EQ(s.realName.str(), e.real) << s.name.str();
  EXPECT_EQ(s.pointName.str(), e.point) << s.name.str();
  EXPECT_EQ(s.domain.str(), e.domain) << s.name.str();
  EXPECT_EQ(s.netType, e.netType) << s.name.str();
  EXPECT_EQ(s.script, e.script) << s.name.str();
}

// The fields boxRecord() writes for a box.
Expected written(const std::string& name, const std::string& user, const std::string& file,
                 std::uint8_t netType, std::uint8_t script = 0) {
  // For example, ("ZBOX", "HMUSTER", "ZBOX", 2, 4) gives user HMUSTER, file ZBOX, real name "Real
  // HMUSTER", point "PtZBOX", domain ".dom.ZBOX", net type 2 and script 4.
  return {user, file, "Real " + user, "Pt" + name, ".dom." + name, netType, script};
}

// A server that no record completed.
const Expected EMPTY{"", "", "", "", "", 0, 0};
// The FidoNet default box has net type 30 even when no record completes it, so it needs an
// expectation of its own.
const Expected EMPTY_FIDO{"", "", "", "", "", 30, 0};

class ServerBoxes : public testing::FreshRunTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, so that nothing it resets can undo the path set next.
    FreshRunTest::SetUp();
    settings.xpPath = dir.path();
  }

  // Adding at the end keeps the order of the calls, so the first server added is serverList()[0],
  // the second [1] and so on.
  void addServer(const char* name) { insertServer(servers, newServer(name), InsertMode::AtEnd); }
  void writeConfig(std::string_view text) const { dir.write("XPOINT2.CFG", text); }
  void writeDb(const BoxDbLayout& layout) const { dir.write("BOXEN.DB1", boxDbBytes(layout)); }

  // Gives indexed access to the server list. The pointers refer to the records in `servers`
  // themselves, so take a new list after freeAllTables().
  std::vector<const ServerRecord*> serverList() const {
    std::vector<const ServerRecord*> out;
    for (const ServerRecord& s : servers) {
      out.push_back(&s);
    }
    return out;
  }

  // Runs the step expecting a stop; gives the exit code, the output in `text`.
  int stopCode(std::string& text) {
    testing::ScriptedConsole console;
    // Stays -1 when the step returns normally, so a comparison with 1 also fails if no stop
    // happened.
    int code = -1;
    try {
      readServerBoxes();
    } catch (const platform::RunStopped& stop) {
      code = stop.exitCode;
    }
    // Taken after the try block, so the output is handed over whether or not the step stopped.
    text = console.output();
    return code;
  }

  // Google Test builds a new fixture object for each test, so each one starts with its own
  // directory object.
  testing::ScopedTempDir dir;
};

// ZBOX is listed twice and both entries must be filled: a record completes every server of its
// name, not just the first one found.
TEST_F(ServerBoxes, CompletesEveryServerWhoseNameMatchesExactly) {
  for (const char* name : {"ZBOX", "UUBOX", "ZBOX", "zbox", "NOBOX", "OLD"}) {
    addServer(name);
  }
  writeConfig("DefaultBox=ZBOX\r\nDefaultFidoBox=2:240/5\r\n");
  BoxDbLayout layout;
  layout.fields = standardBoxFields();
  layout.records = {boxRecord("ZBOX", "HMUSTER", "ZBOX", 2, 4),
                  boxRecord("UUBOX", "first", "UU1", 40), boxRecord("OLD", "gone", "OLD", 2),
                  boxRecord("2:240/5", "Hans Muster", "02400005", 30),
                  boxRecord("UUBOX", "second", "UU2", 40)};
  // Index 2 is the record for OLD; the server of that name must therefore stay empty.
  layout.records[2].deleted = true;
  writeDb(layout);

  readServerBoxes();

  const auto list = serverList();
  // An ASSERT, because the lines below index the list up to 5.
  ASSERT_EQ(list.size(), 6u);
  expectBox(*list[0], written("ZBOX", "HMUSTER", "ZBOX", 2, 4));
  expectBox(*list[1], written("UUBOX", "second", "UU2", 40));  // the later record wins
  expectBox(*list[2], written("ZBOX", "HMUSTER", "ZBOX", 2, 4));
  expectBox(*list[3], EMPTY);  // letter case differs
  expectBox(*list[4], EMPTY);  // no such box
  expectBox(*list[5], EMPTY);  // its record is deleted
  ASSERT_TRUE(defaultBox.has_value());
  ASSERT_TRUE(defaultFidoBox.has_value());
  EXPECT_EQ(defaultBox->name.str(), "ZBOX");
  expectBox(*defaultBox, written("ZBOX", "HMUSTER", "ZBOX", 2, 4));
  EXPECT_EQ(defaultFidoBox->name.str(), "2:240/5");
  expectBox(*defaultFidoBox, written("2:240/5", "Hans Muster", "02400005", 30));
  // The local user name was empty, so it is taken over from the user of the FidoNet default box.
  EXPECT_EQ(settings.userName.str(), "Hans Muster");
}

// Both default boxes must exist after the step even when the configuration does not name them or
// names a box without a record.
TEST_F(ServerBoxes, DefaultBoxesThatNoRecordCompletes) {
  struct Case {
    const char* what;
    const char* config;
    const char* boxName;
    const char* fidoName;
  };
  const Case cases[] = {
      {"not named", "BetragProZeile=0\r\n", "", ""},
      {"named, no such box", "DefaultBox=GONE\r\nDefaultFidoBox=2:999/9\r\n", "GONE", "2:999/9"},
      {"named in lower case, box in lower case", "defaultbox=zbox\r\ndefaultfidobox=fido\r\n",
       "ZBOX", "FIDO"},
      {"empty names", "DefaultBox=\r\nDefaultFidoBox=\r\n", "", ""},
  };
  // In the lower-case row the keys are still recognised, but the names come out as ZBOX and FIDO.
  // The records are called zbox and fido, and because the comparison is exact they complete
  // nothing.
  for (const Case& c : cases) {
    // Each round starts with empty tables, so a default box left from the round before cannot
    // satisfy the checks.
    freeAllTables();
    writeConfig(c.config);
    BoxDbLayout layout;
    layout.fields = standardBoxFields();
    layout.records = {boxRecord("zbox", "z", "Z", 2), boxRecord("fido", "f", "F", 30)};
    writeDb(layout);
    readServerBoxes();
    ASSERT_TRUE(defaultBox.has_value()) << c.what;
    ASSERT_TRUE(defaultFidoBox.has_value()) << c.what;
    EXPECT_EQ(defaultBox->name.str(), c.boxName) << c.what;
    EXPECT_EQ(defaultFidoBox->name.str(), c.fidoName) << c.what;
    expectBox(*defaultBox, EMPTY);
    expectBox(*defaultFidoBox, EMPTY_FIDO);
    EXPECT_EQ(settings.userName.str(), "") << c.what;
  }
}

// A record whose box name is empty (the fuzz finding
// server_boxes-empty-default-fido-box: DEFAULTFIDOBOX= empty beside such a
// record made the FidoNet default box a ZConnect box) matches nothing.
TEST_F(ServerBoxes, ARecordWithoutABoxNameCompletesNothing) {
  // A server with an empty name equals the empty box name of the first record, and so do both
  // default boxes. None of the three may be filled from it.
  addServer("");
  addServer("ZBOX");
  writeConfig("DEFAULTFIDOBOX=\r\nDefaultBox=\r\n");
  BoxDbLayout layout;
  layout.fields = standardBoxFields();
  layout.records = {boxRecord("", "leer", "LEER", 2), boxRecord("ZBOX", "z", "ZBOX", 2)};
  writeDb(layout);
  readServerBoxes();
  const auto list = serverList();
  ASSERT_EQ(list.size(), 2u);
  expectBox(*list[0], EMPTY);
  // The nameless record must not keep the one after it from being used.
  expectBox(*list[1], written("ZBOX", "z", "ZBOX", 2));
  expectBox(*defaultBox, EMPTY);
  expectBox(*defaultFidoBox, EMPTY_FIDO);
}

TEST_F(ServerBoxes, TheLocalUserNameComesFromTheFidoBoxOnlyWhenEmpty) {
  writeConfig("DefaultFidoBox=F\r\n");
  BoxDbLayout layout;
  layout.fields = standardBoxFields();
  layout.records = {boxRecord("F", "Hans Muster", "F", 30)};
  writeDb(layout);
  // A name that is already set wins over the FidoNet box's user. The second half repeats the same
  // files with an empty name, which is then filled.
  settings.userName = "Erika";
  readServerBoxes();
  EXPECT_EQ(settings.userName.str(), "Erika");
  freeAllTables();
  settings.userName = "";
  readServerBoxes();
  EXPECT_EQ(settings.userName.str(), "Hans Muster");
}

// The file holds five records but the header claims three, so A, B and C are read while D and E
// are ignored, although their bytes are there.
TEST_F(ServerBoxes, ReadsOnlyTheHeadersRecordCount) {
  addServer("C");
  addServer("D");
  writeConfig("");
  BoxDbLayout layout;
  layout.fields = standardBoxFields();
  for (const char* name : {"A", "B", "C", "D", "E"}) {
    layout.records.push_back(boxRecord(name, "u", name, 2));
  }
  layout.recordCount = 3;
  writeDb(layout);
  readServerBoxes();
  auto list = serverList();
  expectBox(*list[0], written("C", "u", "C", 2));
  expectBox(*list[1], EMPTY);

  freeAllTables();
  addServer("A");
  // With a count of zero not even the first record is read, so A stays empty.
  layout.recordCount = 0;
  writeDb(layout);
  readServerBoxes();
  expectBox(*serverList()[0], EMPTY);
}

TEST_F(ServerBoxes, AShortLastRecordIsSkippedAndAHugeCountEndsAtTheFileEnd) {
  addServer("A");
  addServer("B");
  writeConfig("");
  BoxDbLayout layout;
  layout.fields = standardBoxFields();
  layout.records = {boxRecord("A", "a", "A", 2), boxRecord("B", "b", "B", 2)};
  layout.cutBytes = 1;  // B lacks its last byte
  // The count promises far more records than exist. Reading has to end with the file: A is
  // complete and used, while B is one byte short and is dropped whole rather than filled in part.
  layout.recordCount = 0xFFFFFFFF;
  writeDb(layout);
  readServerBoxes();
  const auto list = serverList();
  expectBox(*list[0], written("A", "a", "A", 2));
  expectBox(*list[1], EMPTY);
}

// Field positions must come from the descriptors in the file, not from a fixed order.
TEST_F(ServerBoxes, ReadsTheFieldsByNameWhateverTheLayout) {
  addServer("BOX");
  writeConfig("");
  BoxDbLayout layout;
  // The eight in another order, a duplicate BOXNAME descriptor (the last
  // one counts) and a gap before the first record.
  layout.fields = {{"SCRIPT", 3},    {"DOMAIN", 5},   {"BOXNAME", 9},   {"X", 0},
                 {"POINTNAME", 4}, {"REALNAME", 6}, {"DATEINAME", 9}, {"USERNAME", 8},
                 {"NETZTYP", 1},   {"BOXNAME", 4}};
  testing::BoxRecordLayout record;
  // Both BOXNAME fields get a value. The server is called BOX, so it is completed only if the
  // second descriptor is used; the first would give OLD and match nothing.
  record.texts = {{"BOXNAME", "OLD"},  {"BOXNAME", "BOX"},   {"DOMAIN", ".d"},
                  {"POINTNAME", "pt"}, {"REALNAME", "Real"}, {"DATEINAME", "file"},
                  {"USERNAME", "user"}};
  record.numbers = {{"SCRIPT", 4}, {"NETZTYP", 40}};
  layout.records = {record};
  // The 10 is the number of descriptors above. The first record then starts at 64 + 320 + 100 =
  // 484, so the start has to be taken from the header instead of being assumed right behind the
  // field table.
  layout.firstRecordOffset = 64 + 10 * 32 + 100;
  writeDb(layout);
  readServerBoxes();
  expectBox(*serverList()[0], {"user", "file", "Real", "pt", ".d", 40, 4});
}

TEST_F(ServerBoxes, StopsWhenAFileIsMissingOrNotABoxDatabase) {
  std::string text;
  // The messages show the directory and the file name simply joined, so dir.path() has to end with
  // its separator.
  const std::string cfg = dir.path() + "XPOINT2.CFG";
  const std::string db = dir.path() + "BOXEN.DB1";
  // Neither file exists yet, and the message names the configuration: it is looked for before the
  // database.
  EXPECT_EQ(stopCode(text), 1);
  EXPECT_EQ(text, "GetServ: Datei " + cfg + " nicht gefunden.\n");

  writeConfig("DefaultBox=ZBOX\r\n");
  EXPECT_EQ(stopCode(text), 1);
  EXPECT_EQ(text, "GetServ: Datei " + db + " nicht gefunden.\n");

  BoxDbLayout layout;
  layout.fields = standardBoxFields();
  // A database with the wrong identification gets the same message as a missing one, although the
  // file is there.
  layout.identification = "DBF\x1A";
  writeDb(layout);
  EXPECT_EQ(stopCode(text), 1);
  EXPECT_EQ(text, "GetServ: Datei " + db + " nicht gefunden.\n");

  // The identification is made right again, so that the cut field table is the sole cause of the
  // next stop.
  layout.identification = std::string("DB1\x1A", 4);
  dir.write("BOXEN.DB1", boxDbBytes(layout).substr(0, 100));  // field table cut short
  EXPECT_EQ(stopCode(text), 1);
  EXPECT_EQ(text, "GetServ: Datei " + db + " nicht gefunden.\n");
}

// Both files are written in another letter case than the names the step builds. The default box
// can be completed only if both were found.
TEST_F(ServerBoxes, MessagesNameThePathAsBuiltAndFilesAreFoundInAnyCase) {
  dir.write("xpoint2.cfg", "DefaultBox=ZBOX\r\n");
  BoxDbLayout layout;
  layout.fields = standardBoxFields();
  layout.records = {boxRecord("ZBOX", "z", "Z", 2)};
  dir.write("Boxen.Db1", boxDbBytes(layout));
  readServerBoxes();
  expectBox(*defaultBox, written("ZBOX", "z", "Z", 2));
}

TEST_F(ServerBoxes, StopsWhenADatabaseLacksOneOfTheEightFields) {
  writeConfig("");
  std::string text;
  // One field is renamed in each round while its width stays, so the layout is otherwise
  // unchanged. The file holds no records, which shows that the field table alone causes the stop.
  for (const char* missing : {"BOXNAME", "USERNAME", "DATEINAME", "REALNAME", "POINTNAME", "DOMAIN",
                              "NETZTYP", "SCRIPT"}) {
    BoxDbLayout layout;
    for (const testing::BoxFieldLayout& field : standardBoxFields()) {
      // A near name does not stand in for the field.
      layout.fields.push_back(
          field.name == missing ? testing::BoxFieldLayout{field.name + "2", field.width} : field);
    }
    writeDb(layout);
    EXPECT_EQ(stopCode(text), 1) << missing;
    EXPECT_EQ(text, "GetServ: Feld " + std::string(missing) + " fehlt in Datei " + dir.path() +
                        "BOXEN.DB1.\n");
  }
}

TEST_F(ServerBoxes, StopsWhenRecordsDoNotFitTheBufferOrHoldTheFields) {
  writeConfig("");
  std::string text;
  const std::string message =
      "GetServ: Datei " + dir.path() + "BOXEN.DB1 hat ein ung\x81ltiges Format.\n";

  BoxDbLayout layout;
  layout.fields = standardBoxFields();
  // A record is one byte for the deletion mark, 283 for the standard fields and then GROSS. Here
  // that makes 1 + 283 + 7909 = 8193, one byte more than the 8192 that fit.
  layout.fields.push_back({"GROSS", static_cast<std::uint16_t>(8192 - 1 - 283 + 1)});
  layout.records = {boxRecord("A", "a", "A", 2)};
  writeDb(layout);
  // No server has been added at this point, so the layout is checked even when there is nothing to
  // complete.
  EXPECT_EQ(stopCode(text), 1);
  EXPECT_EQ(text, message);

  // Now 1 + 283 + 7908 = 8192, the largest record that is still accepted.
  layout.fields.back().width = 8192 - 1 - 283;  // exactly the buffer
  writeDb(layout);
  addServer("A");
  readServerBoxes();
  expectBox(*serverList()[0], written("A", "a", "A", 2));

  freeAllTables();
  BoxDbLayout small;
  small.fields = standardBoxFields();
  // The full record would be 284 bytes. ZULETZT is not one of the eight fields that are read, so
  // only those have to lie inside the record.
  small.recordSize = 283;  // ZULETZT's last byte outside: harmless
  small.records = {boxRecord("A", "a", "A", 2)};
  writeDb(small);
  addServer("A");
  readServerBoxes();
  expectBox(*serverList()[0], written("A", "a", "A", 2));

  // DOMAIN is needed, so a single byte of it beyond the record is enough to stop.
  small.recordSize = 276;  // DOMAIN's last byte outside
  writeDb(small);
  EXPECT_EQ(stopCode(text), 1);
  EXPECT_EQ(text, message);
}

// CrossPoint's own files: the configuration and both database layouts.
TEST_F(ServerBoxes, CompletesServersFromCrossPointsOwnFiles) {
  if (!std::filesystem::exists(testing::CROSSPOINT_FIXTURES)) {
    GTEST_SKIP() << "no CrossPoint fixtures";
  }
  for (const char* database : {"BOXEN.DB1", "BOXEN-UPGRADED.DB1"}) {
    freeAllTables();
    // Emptied in each round, so that the check at the end sees the name set from this database and
    // not from the one before.
    settings.userName = "";
    std::filesystem::copy_file(std::string(testing::CROSSPOINT_FIXTURES) + "XPOINT2.CFG",
                               dir.file("XPOINT2.CFG"),
                               std::filesystem::copy_options::overwrite_existing);
    // Each database is copied under the name the step looks for, and the second replaces the
    // first. Both must give the same results.
    std::filesystem::copy_file(std::string(testing::CROSSPOINT_FIXTURES) + database,
                               dir.file("BOXEN.DB1"),
                               std::filesystem::copy_options::overwrite_existing);
    for (const char* name : {"ZBOX", "ZALIAS", "2:240/5", "UUBOX", "MAGIC", "OLDBOX"}) {
      addServer(name);
    }
    readServerBoxes();
    const auto list = serverList();
    SCOPED_TRACE(database);
    expectBox(*list[0], {"HMUSTER", "ZBOX", "Hans Muster", "HMPOINT", ".do.main", 2, 0});
    expectBox(*list[1], {"HMUSTER", "ZALIAS", "Hans Muster", "HMPOINT", ".do.main", 2, 4});
    expectBox(*list[2], {"Hans Muster", "02400005", "Hans Muster", "7", "", 30, 0});
    expectBox(*list[3], {"hmuster", "UUBOX", "Hans Muster", "hmpoint", ".example.org", 40, 0});
    EXPECT_EQ(list[3]->email.str(), "");  // CrossPoint has no EMAIL field
    expectBox(*list[4], {"HMUSTER", "MAGIC", "Hans Muster", "HMPOINT", ".mnet", 3, 0});
    // OLDBOX is expected to stay without data in both databases.
    expectBox(*list[5], EMPTY);
    EXPECT_EQ(defaultBox->name.str(), "ZBOX");
    expectBox(*defaultBox, {"HMUSTER", "ZBOX", "Hans Muster", "HMPOINT", ".do.main", 2, 0});
    EXPECT_EQ(defaultFidoBox->name.str(), "2:240/5");
    expectBox(*defaultFidoBox, {"Hans Muster", "02400005", "Hans Muster", "7", "", 30, 0});
    EXPECT_EQ(settings.userName.str(), "Hans Muster");
  }
}

// The layout of OpenXP, CrossPoint's Linux successor, adds the box's
// sender address (EMAIL); it is read where the database has it.
TEST_F(ServerBoxes, ReadsTheSenderAddressWhereTheDatabaseHasOne) {
  addServer("UU");
  addServer("Z");
  writeConfig("");
  BoxDbLayout layout;
  layout.fields = standardBoxFields();
  layout.fields.push_back({"EMAIL", 81});
  layout.records = {boxRecord("UU", "u", "UU", 40), boxRecord("Z", "z", "Z", 2)};
  // Only UU gets an address. Z has the field but no text in it, and its address must come out
  // empty.
  layout.records[0].texts.push_back({"EMAIL", "u@example.org"});
  writeDb(layout);
  readServerBoxes();
  expectBox(*serverList()[0], written("UU", "u", "UU", 40));
  EXPECT_EQ(serverList()[0]->email.str(), "u@example.org");
  EXPECT_EQ(serverList()[1]->email.str(), "");

  // An EMAIL field that lies outside the record is a broken layout, as
  // for the other fields.
  layout.recordSize = static_cast<std::uint16_t>(1 + 283 + 40);
  writeDb(layout);
  std::string text;
  EXPECT_EQ(stopCode(text), 1);
  EXPECT_EQ(text, "GetServ: Datei " + dir.path() + "BOXEN.DB1 hat ein ung\x81ltiges Format.\n");
}

// OpenXP's own files, in lower case as it keeps them on Linux: the UUCP
// box sends from the box's address, as OpenXP itself does.
TEST_F(ServerBoxes, CompletesServersFromOpenXpsOwnFiles) {
  const std::string fixtures = testing::openXpFixtures();
  if (!std::filesystem::exists(fixtures + "boxen.db1")) {
    GTEST_SKIP() << "no OpenXP fixtures in " << fixtures;
  }
  // The names stay in lower case here, so this test also depends on the files being found in any
  // case.
  for (const char* name : {"boxen.db1", "xpoint2.cfg"}) {
    std::filesystem::copy_file(fixtures + name, dir.file(name));
  }
  for (const char* name : {"ZBOX", "2:240/5789", "UUCPBOX"}) {
    addServer(name);
  }
  readServerBoxes();
  const auto list = serverList();
  expectBox(*list[0], {"erika", "ZBOX", "Erika Mustermann", "", ".zbox.de", 2, 0});
  expectBox(*list[1], {"Erika Mustermann", "02405789", "", "", "fidonet", 30, 0});
  expectBox(*list[2], {"erika", "UUCPBOX", "Erika Mustermann", "", ".example.org", 40, 0});
  EXPECT_EQ(list[0]->email.str(), "");
  EXPECT_EQ(list[2]->email.str(), "erika@example.org");
  EXPECT_EQ(defaultBox->name.str(), "ZBOX");
  EXPECT_EQ(defaultFidoBox->name.str(), "2:240/5789");

  TextList body;
  body.push_back(newTextLine("Hallo"));
  const MailFile mail = boxMailFile(body, "JUB00001.msg", "maria@example.net", "Gruss", *list[2]);
  EXPECT_EQ(mail.fileName.str(), "UUCPBOX.ips");
  const std::size_t from = mail.bytes.find("\r\nABS: ");
  ASSERT_NE(from, std::string::npos) << mail.bytes;
  // `from` is where the line break before ABS stands, so the line starts at from + 2 and runs to
  // the next break. With `from` at 10 and that break at 50, the length is 50 - 10 - 2 = 38.
  EXPECT_EQ(mail.bytes.substr(from + 2, mail.bytes.find("\r\n", from + 2) - from - 2),
            "ABS: erika@example.org (Erika Mustermann)");
  // The domain keeps its leading dot in the ROT line, followed by "!" and the user name, while the
  // line before it ends in the address form without the dot.
  EXPECT_NE(mail.bytes.find("@example.org\r\nROT: .example.org!erika\r\n"), std::string::npos)
      << mail.bytes;
}

// The unknown values include 0, the largest byte and 1 and 31, so a near number must not be taken
// for a known type.
TEST(NetTypeName, NamesTheKnownNetTypes) {
  struct Case {
    std::uint8_t netType;
    const char* name;
  };
  const Case cases[] = {{2, "ZConnect"},  {3, "MagicNet"},   {10, "Quick-Mail"}, {11, "GS-Mailbox"},
                        {20, "Maus"},     {30, "Fido"},      {40, "UUCP/RFC"},   {0, "unbekannt"},
                        {1, "unbekannt"}, {31, "unbekannt"}, {255, "unbekannt"}};
  for (const Case& c : cases) {
    // Converted to int because a std::uint8_t would be printed as a character.
    EXPECT_EQ(netTypeName(c.netType), c.name) << int{c.netType};
  }
}

}  // namespace
}  // namespace jubilot
