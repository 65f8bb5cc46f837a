/*
 * Checks the import from two sides: entryFault alone against a table of entries, and the whole of
 * importBuffer on buffers built in a temporary directory. The fixture points the settings at that
 * directory, writes the buffer, feeds scripted keys and hands back the console text. The tests
 * compare that text and the state of the DAT file, mostly byte for byte, and some read the file
 * back through the program's own DAT parser to show that the records mean what was intended.
 * Settings and server tables are global, so the fixture sets the former and frees the latter.
 */
#include "import/extraction.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calendar/date_format.h"
#include "data/dat_file.h"
#include "data/tables.h"
#include "platform/paths.h"
#include "platform/reading.h"
#include "state/settings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/list_lines.h"
#include "tests/support/fresh_run.h"
#include "tests/support/mail_buffer.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/scripted_console.h"

namespace jubilot {
namespace {

using testing::FileSizeLimit;
using testing::flirty;
using testing::kaliDash;
using testing::kaliDotted;
using testing::FreshRunTest;
using testing::ScopedTempDir;
using testing::ScriptedConsole;
using testing::stopCode;

// A fixed day keeps results that depend on today the same on every run.
const DateValue TODAY = makeDate(2026, 12, 21);

TEST(EntryFault, WhatTheDatReaderWouldRefuseIsFound) {
  // The cases start from this valid entry, so a fault can come only from what a case changes in
  // it.
  const ImportEntry good{"BOX1", "Hans Muster@2:240/5", "Geburtstag", "12.03.1960", "2"};
  struct Case {
    const char* name;
    ImportEntry entry;
    EntryFault fault;
  };
  auto with = [&](auto change) {
    ImportEntry e = good;
    change(e);
    return e;
  };
  const Case cases[] = {
      {"a good entry", good, EntryFault::None},
      {"an empty server", with([](ImportEntry& e) { e.server = ""; }), EntryFault::None},
      {"an alias", with([](ImportEntry& e) { e.address = "hans@box, Hansi"; }), EntryFault::None},
      {"umlauts and the top byte",
       with([](ImportEntry& e) { e.address = "J\x94rg M\x81ller\xFF@2:240/5"; }), EntryFault::None},
      {"no year", with([](ImportEntry& e) { e.dateText = "24.12."; }), EntryFault::None},
      {"a LF in the sender", with([](ImportEntry& e) { e.address = "a@b\nS: X"; }),
       EntryFault::Characters},
      {"a CR in the server", with([](ImportEntry& e) { e.server = "B\rA: x"; }),
       EntryFault::Characters},
      {"a Ctrl-Z in the address", with([](ImportEntry& e) { e.address = "a\x1A@b"; }),
       EntryFault::Characters},
      {"a tab in the occasion", with([](ImportEntry& e) { e.occasion = "Geb\tx"; }),
       EntryFault::Characters},
      {"a # in the server", with([](ImportEntry& e) { e.server = "BOX#1"; }),
       EntryFault::Characters},
      {"a , in the occasion", with([](ImportEntry& e) { e.occasion = "Geb, 1.1."; }),
       EntryFault::Characters},
      {"lead days with a letter", with([](ImportEntry& e) { e.leadDays = "2x"; }),
       EntryFault::Characters},
      {"an empty address", with([](ImportEntry& e) { e.address = "  "; }), EntryFault::Incomplete},
      {"nothing before the comma", with([](ImportEntry& e) { e.address = " , Hansi"; }),
       EntryFault::Incomplete},
      {"no occasion", with([](ImportEntry& e) { e.occasion = " "; }), EntryFault::Incomplete},
      {"no lead days", with([](ImportEntry& e) { e.leadDays = ""; }), EntryFault::Incomplete},
      {"a day the calendar lacks", with([](ImportEntry& e) { e.dateText = "99.99.1999"; }),
       EntryFault::InvalidDate},
      {"29 February without a year", with([](ImportEntry& e) { e.dateText = "29.02."; }),
       EntryFault::InvalidDate},
      {"an empty date", with([](ImportEntry& e) { e.dateText = ""; }), EntryFault::InvalidDate},
      {"a month alone", with([](ImportEntry& e) { e.dateText = ".12."; }), EntryFault::InvalidDate},
      // Address and occasion fill a log line of 255 bytes with a "!" in front.
      {"address and occasion of 240 bytes",
       with([](ImportEntry& e) { e.address = Text(std::string(230, 'a')); }), EntryFault::None},
      {"address and occasion of 241 bytes",
       with([](ImportEntry& e) { e.address = Text(std::string(231, 'a')); }), EntryFault::TooLong},
      {"an occasion that makes it 241",
       with([](ImportEntry& e) {
         // 170 and 71 bytes make 241, one more than fits, although the address alone is far below
         // the limit.
         e.address = Text(std::string(170, 'a'));
         e.occasion = Text(std::string(71, 'G'));
       }),
       EntryFault::TooLong},
      {"counted as the DAT reader takes them",
       with([](ImportEntry& e) {
         // Only the 230 bytes of "a" count: the blanks around them are trimmed and everything from
         // the comma on is dropped. With the occasion trimmed to 10 bytes that makes 240, which
         // still fits, though the raw texts are longer.
         e.address = Text("  " + std::string(230, 'a') + " , " + std::string(20, 'x'));
         e.occasion = " Geburtstag ";
       }),
       EntryFault::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entryFault(c.entry, TODAY), c.fault) << c.name;
  }
}

// ---------------------------------------------------------------- the import

using testing::mail;

std::string lines(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& line : list) {
    out += line + "\r\n";
  }
  return out;
}

// Each test gets a new fixture object and with it its own directory, so no DAT file is there until
// a test writes one or the import creates it.
class ImportBuffer : public FreshRunTest {
 protected:
  void SetUp() override {
    FreshRunTest::SetUp();
    settings.programDir = dir_.path();
    settings.addBufferFile = dir_.file("MAIL.PUF");
    settings.addMode = true;
    settings.today = TODAY;
  }

  // Runs the import over the buffer with the keys; gives the console text.
  std::string import(const std::string& buffer, const std::string& keys = "") {
    // The buffer is replaced on each call but the DAT file is left alone, so a second import in
    // one test appends to what the first one wrote.
    dir_.write("MAIL.PUF", buffer);
    ScriptedConsole console(keys);
    importBuffer();
    return console.output();
  }

  std::string dat() const { return dir_.read("JUBILOT.DAT"); }

  // The entries of the DAT file as its reader sees them, one text each.
  std::vector<std::string> readBack() {
    // A console of its own catches what the parser writes, for the failure message below.
    // settings.quiet stays true afterwards, so call this after the imports whose console text
    // matters.
    ScriptedConsole quiet;
    settings.quiet = true;
    std::vector<Text> fileLines;
    EXPECT_EQ(platform::readTextLines(dir_.file("JUBILOT.DAT"), fileLines),
              platform::ReadStatus::Ok);
    EXPECT_EQ(stopCode([&] { parseDatLines(fileLines, "JUBILOT.DAT"); }), 0) << quiet.output();
    std::vector<std::string> entries;
    for (const ServerRecord& server : servers) {
      for (const AddressRecord& address : server.addresses) {
        for (const DateEntry& date : address.dates) {
          entries.push_back(server.name.str() + " | " + address.address.str() + " | " +
                            date.occasion.str() + " | " +
                            formatDate(date.date, DateStyle::German).str() + " | " +
                            std::to_string(date.leadDays));
        }
      }
    }
    // The tables are global and would otherwise outlive this call; the entries are already copied
    // into strings of their own.
    freeAllTables();
    return entries;
  }

  ScopedTempDir dir_;
};

// The title, the empty line and the closing line give no entry. Of the three entries the first and
// the third carry the ">" that marks them as new, which matters only when the user asks for new
// ones alone.
const std::string KALI_DOTTED_BODY = lines({
    "K.A.L.I. - Kontakt-Altersliste",
    "",
    kaliDotted(">Muster Hans", "36 12.03.1960 2:2426/1120.17 (Mo)"),
    kaliDotted(" Beispiel Erika", "40 01.07.1986 2:240/5.3 (Di)"),
    kaliDotted(">Probe Paul", "1 24.12. 2:240/6 (Mi)"),
    "Ende der Liste",
});

// Batch mode asks nothing, so the entry without ">" goes in too. The server is what stands before
// the "!" of the ROT: line, and the names come out first name first.
TEST_F(ImportBuffer, AListInBatchModeGoesInWithTheMailsServerAndTwoDays) {
  settings.batch = true;
  const std::string out =
      import(mail("ABS: kali@2:2426/1\r\nROT: FIDOBOX!2:2426/1\r\nBET: K.A.L.I. 12/2026\r\n",
                  KALI_DOTTED_BODY));
  // The buffer reader leaves its line open after "Mail: ", so the text about the list continues on
  // it.
  EXPECT_EQ(out,
            "Analysiere 1. Mail: KONTAKT.GER Altersliste (K.A.L.I.) gefunden.\n"
            "\n"
            "Hans Muster@2:2426/1120.17 12.03.1960\n"
            "Erika Beispiel@2:240/5.3 01.07.1986\n"
            "Paul Probe@2:240/6 24.12.\n"
            "\n"
            "3 Adressen in JUBILOT.DAT eingetragen.\n"
            "\n");
  EXPECT_EQ(dat(), lines({"", "Server: FIDOBOX", "", "A: Hans Muster@2:2426/1120.17",
                          "D: Geburtstag, 12.03.1960, 2", "", "A: Erika Beispiel@2:240/5.3",
                          "D: Geburtstag, 01.07.1986, 2", "", "A: Paul Probe@2:240/6",
                          "D: Geburtstag, 24.12., 2", ""}));
  EXPECT_EQ(readBack(), (std::vector<std::string>{
                            "FIDOBOX | Hans Muster@2:2426/1120.17 | Geburtstag | 12.03.1960 | 2",
                            "FIDOBOX | Erika Beispiel@2:240/5.3 | Geburtstag | 01.07.1986 | 2",
                            "FIDOBOX | Paul Probe@2:240/6 | Geburtstag | 24.12. | 2"}));
}

// The entry without ">" is missing from console, file and count, since the loop passes over it
// without a message.
TEST_F(ImportBuffer, AKaliListAsksForNewEntriesTheServerAndTheLeadDays) {
  const std::string header = "ABS: kali@2:2426/1\r\nROT: FIDOBOX\r\nBET: K.A.L.I.\r\n";
  // "x" and Enter are no answer; j is. The server loses three characters
  // and gets "2"; the lead days become 14.
  const std::string out = import(mail(header, KALI_DOTTED_BODY), "x\rj\b\b\b2\r\b14\r");
  EXPECT_EQ(out,
            "Analysiere 1. Mail: KONTAKT.GER Altersliste (K.A.L.I.) gefunden.\n"
            "\n"
            "Nur neu aufgenommene Adressen einlesen (j/n)? J\n"
            "\n"
            "Server: FIDOBOX\b \b\b \b\b \b2\n"
            "\n"
            "Maillaufzeit: 2\b \b14\n"
            "\n"
            "Hans Muster@2:2426/1120.17 12.03.1960\n"
            "Paul Probe@2:240/6 24.12.\n"
            "\n"
            "2 Adressen in JUBILOT.DAT eingetragen.\n"
            "\n");
  EXPECT_EQ(dat(), lines({"", "Server: FIDO2", "", "A: Hans Muster@2:2426/1120.17",
                          "D: Geburtstag, 12.03.1960, 14", "", "A: Paul Probe@2:240/6",
                          "D: Geburtstag, 24.12., 14", ""}));
}

// The first Flirty line has a ">", yet no question about new entries comes up, because importList
// asks it for the dotted list alone.
TEST_F(ImportBuffer, KaliAndFlirtyListsAskOnlyForServerAndLeadDays) {
  // The second line yields no entry and leaves no trace, whereas in the Flirty list below the date
  // 99.99.1999 gets through the line parser and is refused with a message by entryFault.
  const std::string kali = lines({
      kaliDash("Muster, Hans", "2:2426/1120.17", "36", "12.03.1960"),
      kaliDash("Muster, Zora", "zora@box.zer", "36", "12.03.1960"),
  });
  const std::string flirt = lines({
      flirty(">Beispiel, Erika", "2:240/5", "01.07.1986"),
      flirty("Probe, Paul", "2:240/6", "99.99.1999"),
  });
  // No answer is typed: the end of the input is Enter.
  const std::string out = import(mail("ABS: a@b\r\nROT: BOXK\r\nBET: Kali - Dez\r\n", kali) +
                                 mail("ABS: a@b\r\nROT: BOXF\r\nBET: Flirty\r\n", flirt));
  EXPECT_EQ(out,
            "Analysiere 1. Mail: KONTAKT.GER Altersliste (Kali) gefunden.\n"
            "\n"
            "Server: BOXK\n\nMaillaufzeit: 2\n\n"
            "Hans Muster@2:2426/1120.17 12.03.1960\n"
            "\n"
            "1 Adressen in JUBILOT.DAT eingetragen.\n"
            "\n"
            "Analysiere 2. Mail: FLIRT.GER Geburtstagsliste (Flirty) gefunden.\n"
            "\n"
            "Server: BOXF\n\nMaillaufzeit: 2\n\n"
            "Erika Beispiel@2:240/5 01.07.1986\n"
            "Datum ung\x81ltig, nicht eingetragen: Paul Probe@2:240/6 99.99.1999\n"
            "\n"
            "1 Adressen in JUBILOT.DAT eingetragen.\n"
            "\n");
  // The first list ends and the second begins with an empty line, hence two between them.
  EXPECT_EQ(dat(), lines({"", "Server: BOXK", "", "A: Hans Muster@2:2426/1120.17",
                          "D: Geburtstag, 12.03.1960, 2", "", "", "Server: BOXF", "",
                          "A: Erika Beispiel@2:240/5", "D: Geburtstag, 01.07.1986, 2", ""}));
}

// The body has no line in the list's format, so the records hold just the server with an empty
// line on either side, and the count is 0.
TEST_F(ImportBuffer, AListWithoutEntriesStillWritesItsServer) {
  settings.batch = true;
  const std::string out = import(mail("ABS: a@b\r\nROT: BOXF\r\nBET: FLIRTY\r\n", "nichts\r\n"));
  EXPECT_EQ(out,
            "Analysiere 1. Mail: FLIRT.GER Geburtstagsliste (Flirty) gefunden.\n"
            "\n"
            "\n"
            "0 Adressen in JUBILOT.DAT eingetragen.\n"
            "\n");
  EXPECT_EQ(dat(), lines({"", "Server: BOXF", ""}));
}

// The quoted line comes first and names a birthday with a date of its own; the expected results
// take 12.3.1960 from the line after it, so the quote must not count as a find.
const std::string LETTER = lines({
    "Hallo Jan,",
    "",
    "> Wann hast Du Geburtstag? Am 1.1.1970?",
    "Mein Geburtstag ist der 12.3.1960, mein Namenstag der 24.6.",
    "Gruss, Hans",
});

// The second mail has no BET: line and so keeps the default kind, FreeText; with nothing found it
// adds nothing to the file.
TEST_F(ImportBuffer, FreeTextInBatchModeTakesSenderServerAndDate) {
  settings.batch = true;
  const std::string out = import(
      mail("ABS: Hans Muster@2:240/5\r\nROT: FIDOBOX!2:240/1\r\nBET: Re: Hallo\r\n", LETTER) +
      mail("ABS: otto@box.de\r\nROT: ZBOX\r\n", "Nur ein Gruss.\r\n"));
  EXPECT_EQ(out,
            "Analysiere 1. Mail: Geburtstag gefunden.\n"
            "\n"
            "Hans Muster@2:240/5 12.03.1960\n"
            "\n"
            "Namenstag gefunden.\n"
            "\n"
            "Hans Muster@2:240/5 24.06.\n"
            "\n"
            "Analysiere 2. Mail: Keine verwertbaren Daten gefunden.\n");
  // Each find repeats the server, and days and months are written with two digits: 24.6. becomes
  // 24.06.
  EXPECT_EQ(dat(), lines({"", "Server: FIDOBOX", "", "A: Hans Muster@2:240/5",
                          "D: Geburtstag, 12.03.1960, 2", "", "", "Server: FIDOBOX", "",
                          "A: Hans Muster@2:240/5", "D: Namenstag, 24.06., 2", ""}));
  EXPECT_EQ(readBack(),
            (std::vector<std::string>{"FIDOBOX | Hans Muster@2:240/5 | Geburtstag | 12.03.1960 | 2",
                                      "FIDOBOX | Hans Muster@2:240/5 | Namenstag | 24.06. | 2"}));
}

TEST_F(ImportBuffer, FreeTextAsksForEveryFieldAndKeepsServerAndAddressForTheNextFind) {
  // First find: three characters off the server and "ZBOX" on, the FTN
  // address replaced, the occasion kept, the year dropped, 7 days. Second
  // find: everything as offered, which is the first find's server and
  // address.
  const std::string keys = "\b\b\bZBOX\r" + std::string(7, '\b') + "box.de\r" + "\r" +
                           "\b\b\b\b\r" + "\b7\r" + "\r\r\r\r\r";
  const std::string rubOut = "\b \b";
  // The seven backspaces take off "2:240/5" and leave the "@"; the four in the date take off 1960,
  // leaving 12.03. with its dot.
  const std::string out =
      import(mail("ABS: Hans Muster@2:240/5\r\nROT: FIDOBOX\r\n", LETTER), keys);
  EXPECT_EQ(out,
            "Analysiere 1. Mail: Geburtstag gefunden.\n"
            "\n"
            "Termin in JUBILOT.DAT eintragen:\n"
            "\n"
            "Server: FIDOBOX\b \b\b \b\b \bZBOX\n\n"
            "Adresse: Hans Muster@2:240/5\b \b\b \b\b \b\b \b\b \b\b \b\b \bbox.de\n\n"
            "Anla\xE1: Geburtstag\n\n"
            "Datum: 12.03.1960\b \b\b \b\b \b\b \b\n\n"
            "Maillaufzeit: 2\b \b7\n\n"
            "Namenstag gefunden.\n"
            "\n"
            "Termin in JUBILOT.DAT eintragen:\n"
            "\n"
            "Server: FIDOZBOX\n\n"
            "Adresse: Hans Muster@box.de\n\n"
            "Anla\xE1: Namenstag\n\n"
            "Datum: 24.06.\n\n"
            "Maillaufzeit: 2\n\n");
  // Server and address carry over to the name day but the 7 days do not: its lead days start at 2
  // again.
  EXPECT_EQ(dat(), lines({"", "Server: FIDOZBOX", "", "A: Hans Muster@box.de",
                          "D: Geburtstag, 12.03., 7", "", "", "Server: FIDOZBOX", "",
                          "A: Hans Muster@box.de", "D: Namenstag, 24.06., 2", ""}));
}

TEST_F(ImportBuffer, TextsThatCannotBeStoredAreNotWritten) {
  settings.batch = true;
  const std::string good = "ABS: gut@box\r\nROT: ZBOX\r\n";
  // Header lines end at CR alone, so a LF and what follows it stay part of the value and reach the
  // character test.
  const std::string buffer =
      // A LF in the sender would put records of the mail's choosing into
      // the DAT file; a "#" in a server would stop every later run.
      mail("ABS: a@b\nS: BOESE\nA: x@y\nD: GEBURTSTAG, 21.12., 0\r\nROT: ZBOX\r\n",
           "Geburtstag 1.1.1960, Namenstag 2.2.") +
      mail("ABS: a@b\r\nROT: BOX#1\r\nBET: Flirty\r\n",
           flirty("Muster, Hans", "2:240/5", "12.03.1960") + "\r\n") +
      mail("ABS: a@b\r\nROT: ZBOX\nS: X\r\nBET: K.A.L.I.\r\n",
           kaliDotted("Muster Hans", "36 1.3.60 2:240/5 x") + "\r\n") +
      mail("ABS: a@b\r\nROT: FIDO\r\nBET: K.A.L.I.\r\n",
           lines({kaliDotted("Muster\tHans", "36 1.3.60 2:240/5 x"),
                  kaliDotted("Muster Hans", "36 1.3.60 2:240/5 x"),
                  kaliDotted(",Hans", "36 1.3.60 2:240/5 x")})) +
      mail(good, "geb. 1.2.1980");
  // Free text reports each of its two finds; mails 2 and 3 are refused for their server, once and
  // without a count line. In mail 4 the name with a tab and the one starting with a comma are
  // refused line by line, while the entry between them goes in.
  EXPECT_EQ(import(buffer),
            "Analysiere 1. Mail: Geburtstag gefunden.\n"
            "\n"
            "Unzul\x84ssige Zeichen, nicht eingetragen.\n"
            "Namenstag gefunden.\n"
            "\n"
            "Unzul\x84ssige Zeichen, nicht eingetragen.\n"
            "Analysiere 2. Mail: FLIRT.GER Geburtstagsliste (Flirty) gefunden.\n"
            "\n"
            "Unzul\x84ssige Zeichen, nicht eingetragen.\n"
            "Analysiere 3. Mail: KONTAKT.GER Altersliste (K.A.L.I.) gefunden.\n"
            "\n"
            "Unzul\x84ssige Zeichen, nicht eingetragen.\n"
            "Analysiere 4. Mail: KONTAKT.GER Altersliste (K.A.L.I.) gefunden.\n"
            "\n"
            "Unzul\x84ssige Zeichen, nicht eingetragen.\n"
            "Hans Muster@2:240/5 01.03.1960\n"
            "Angaben unvollst\x84ndig, nicht eingetragen.\n"
            "\n"
            "1 Adressen in JUBILOT.DAT eingetragen.\n"
            "\n"
            "Analysiere 5. Mail: Geburtstag gefunden.\n"
            "\n"
            "gut@box 01.02.1980\n"
            "\n");
  EXPECT_EQ(readBack(),
            (std::vector<std::string>{"FIDO | Hans Muster@2:240/5 | Geburtstag | 01.03.1960 | 2",
                                      "ZBOX | gut@box | Geburtstag | 01.02.1980 | 2"}));
}

TEST_F(ImportBuffer, AFindWhoseLogLineWouldNotFitIsNotWritten) {
  settings.batch = true;
  // With "Geburtstag" 241 bytes, with "Namenstag" 240: the birthday would
  // make a log line longer than the log can read back, the name day not.
  const std::string sender = "Hans Muster " + std::string(211, 'x') + "@2:240/5";
  // 12 bytes of name and blank, 211 of "x" and 8 from the "@" on make 231. The ABS: line stays
  // below the 255 bytes the reader keeps, so nothing is cut before the length is tested.
  ASSERT_EQ(sender.size(), 231u);
  const std::string out =
      import(mail("ABS: " + sender + "\r\nROT: ZBOX\r\n", "Geburtstag 1.1.1960, Namenstag 2.2."));
  // In batch mode importFreeText writes address and date before testing the entry, so the sender
  // appears for the refused birthday as well.
  EXPECT_EQ(out, "Analysiere 1. Mail: Geburtstag gefunden.\n"
                 "\n" +
                     sender +
                     " 01.01.1960\n"
                     "\n"
                     "Adresse und Anla\xE1 zu lang, nicht eingetragen.\n"
                     "Namenstag gefunden.\n"
                     "\n" +
                     sender + " 02.02.\n\n");
  EXPECT_EQ(readBack(),
            (std::vector<std::string>{"ZBOX | " + sender + " | Namenstag | 02.02. | 2"}));
}

TEST_F(ImportBuffer, WhatTheUserTypesMustMakeARecordTheReaderTakes) {
  struct Case {
    const char* name;
    // Eight backspaces empty the offered address and ten the date 01.02.1980; a bare Enter keeps
    // what is offered.
    std::string keys;
    std::string message;
  };
  // The keys answer server, address, occasion, date and lead days.
  const Case cases[] = {
      {"a # in the server", "#\r\r\r\r\r", "Unzul\x84ssige Zeichen, nicht eingetragen.\n"},
      {"a , in the occasion", "\r\r,x\r\r\r", "Unzul\x84ssige Zeichen, nicht eingetragen.\n"},
      {"no address", "\r" + std::string(8, '\b') + "\r\r\r\r",
       "Angaben unvollst\x84ndig, nicht eingetragen.\n"},
      {"no lead days", "\r\r\r\r\b\r", "Angaben unvollst\x84ndig, nicht eingetragen.\n"},
      {"a day the calendar lacks", "\r\r\r" + std::string(10, '\b') + "31.02.\r\r",
       "Datum ung\x81ltig, nicht eingetragen: otto@box 31.02.\n"},
      {"no date", "\r\r\r" + std::string(10, '\b') + "\r\r",
       "Datum ung\x81ltig, nicht eingetragen: otto@box \n"},
  };
  for (const Case& c : cases) {
    const std::string out = import(mail("ABS: otto@box\r\nROT: ZBOX\r\n", "geb. 1.2.1980"), c.keys);
    // Cuts out the last message: it ends in a single line end, so the last double one is the empty
    // line after the final prompt, and + 2 steps over it. Should the output end in an empty line,
    // the cut is empty and the comparison fails.
    EXPECT_EQ(out.substr(out.rfind("\n\n", out.size() - 2) + 2), c.message) << c.name;
    EXPECT_FALSE(dir_.exists("JUBILOT.DAT")) << c.name;
  }
}

TEST_F(ImportBuffer, AListWhoseServerOrLeadDaysTheUserSpoilsIsNotWritten) {
  const std::string buffer = mail("ABS: a@b\r\nROT: BOXF\r\nBET: Flirty\r\n",
                                  flirty("Muster, Hans", "2:240/5", "12.03.1960") + "\r\n");
  // The "#" is typed at the server, yet the lead days are still asked, because importList tests
  // both after the prompts. No entry is listed and no count follows.
  EXPECT_EQ(import(buffer, "#\r\r"),
            "Analysiere 1. Mail: FLIRT.GER Geburtstagsliste (Flirty) gefunden.\n"
            "\n"
            "Server: BOXF#\n\nMaillaufzeit: 2\n\n"
            "Unzul\x84ssige Zeichen, nicht eingetragen.\n");
  EXPECT_EQ(import(buffer, "\r\b\r"),
            "Analysiere 1. Mail: FLIRT.GER Geburtstagsliste (Flirty) gefunden.\n"
            "\n"
            "Server: BOXF\n\nMaillaufzeit: 2\b \b\n\n"
            "Angaben unvollst\x84ndig, nicht eingetragen.\n");
  EXPECT_FALSE(dir_.exists("JUBILOT.DAT"));
}

TEST_F(ImportBuffer, AppendsToTheUsersFileAndMendsItsEnd) {
  settings.batch = true;
  struct Case {
    const char* name;
    std::string old;
    std::string kept;  // the old file as it is before the import's lines
    bool backup;
  };
  // A missing line end is simply added, without a backup. With a Ctrl-Z the file is cut there,
  // "Rest" included, and the line before it is completed; bytes are lost that way, so the old file
  // is kept.
  const Case cases[] = {
      {"a file with a last line end", "S:X\r\nA:y\r\n", "S:X\r\nA:y\r\n", false},
      {"no last line end", "S:X\r\nA:y", "S:X\r\nA:y\r\n", false},
      {"a Ctrl-Z", "S:X\r\nA:y\r\n\x1A", "S:X\r\nA:y\r\n", true},
      {"a Ctrl-Z in a line",
       "S:X\r\nA:y\x1A"
       "Rest\r\n",
       "S:X\r\nA:y\r\n", true},
  };
  // Two mails, so that the second piece goes through the plain append after the first has dealt
  // with the file end.
  const std::string two = mail("ABS: a@b\r\nROT: B\r\n", "geb. 1.2.1980") +
                          mail("ABS: c@d\r\nROT: B\r\n", "geb. 3.4.1990");
  for (const Case& c : cases) {
    dir_.write("JUBILOT.DAT", c.old);
    import(two);
    EXPECT_EQ(dat(),
              c.kept + lines({"", "Server: B", "", "A: a@b", "D: Geburtstag, 01.02.1980, 2", "", "",
                              "Server: B", "", "A: c@d", "D: Geburtstag, 03.04.1990, 2", ""}))
        << c.name;
    EXPECT_EQ(dir_.exists("JUBILDAT.BAK"), c.backup) << c.name;
    if (c.backup) {
      EXPECT_EQ(dir_.read("JUBILDAT.BAK"), c.old) << c.name;
    }
    // A work file may be used on the way but must be gone at the end.
    EXPECT_FALSE(dir_.exists("JUBILTMP.$$$")) << c.name;
    // Otherwise the backup of the third case would already meet the fourth case's check that one
    // exists.
    platform::removeFile(dir_.file("JUBILDAT.BAK"));
  }
}

TEST_F(ImportBuffer, AFullDiskLeavesTheOldFileAndEndsWith101) {
  settings.batch = true;
  const std::string old = "S:X\r\nA:y\r\nD:GEBURTSTAG,1.1.,2\r\n";
  dir_.write("JUBILOT.DAT", old);
  const std::string buffer =
      mail("ABS: a@b\r\nROT: B\r\nBET: KALI - 1\r\n",
           lines({kaliDash("Muster, Hans", "2:2426/1120.17", "36", "12.03.1960"),
                  kaliDash("Probe, Paul", "2:2426/1120.18", "36", "12.03.1960")}));
  dir_.write("MAIL.PUF", buffer);
  ScriptedConsole console;
  {
    // The old file has 31 bytes, so the limit is 71. The 40 bytes left take the 15 of the server
    // record with its empty lines and 25 of the 31 in the first address line, so the new block
    // does not fit and would break off inside a record.
    FileSizeLimit limit(old.size() + 40);
    EXPECT_EQ(stopCode([] { importBuffer(); }), 101);
  }
  EXPECT_EQ(dat(), old);
  // Both entries are listed because the list is appended after its last line; the count would be
  // written after the append and is therefore missing.
  EXPECT_EQ(console.output(),
            "Analysiere 1. Mail: KONTAKT.GER Altersliste (Kali) gefunden.\n"
            "\n"
            "Hans Muster@2:2426/1120.17 12.03.1960\n"
            "Paul Probe@2:2426/1120.18 12.03.1960\n"
            "Fehler: Schreibfehler bei " +
                dir_.file("JUBILOT.DAT") + "\n");
}

TEST_F(ImportBuffer, ADamagedBufferKeepsWhatEarlierMailsAdded) {
  settings.batch = true;
  // The extra line end after the last text byte is read as another header, an empty one without a
  // recognised line, which stops the run with 13. The stop comes before the mail is counted, so no
  // "Analysiere 2." appears.
  dir_.write("MAIL.PUF", mail("ABS: a@b\r\nROT: B\r\n", "geb. 1.2.1980") + "\r\n");
  ScriptedConsole console;
  EXPECT_EQ(stopCode([] { importBuffer(); }), 13);
  EXPECT_EQ(console.output(),
            "Analysiere 1. Mail: Geburtstag gefunden.\n"
            "\n"
            "a@b 01.02.1980\n"
            "\n"
            "Fehler /ADD: kein Puffer\n");
  EXPECT_EQ(dat(), lines({"", "Server: B", "", "A: a@b", "D: Geburtstag, 01.02.1980, 2", ""}));
}

TEST_F(ImportBuffer, AnEmptyBufferWritesNothing) {
  // readBufferMail gives false on the first call, so neither import function runs and nothing is
  // appended that could create the file.
  EXPECT_EQ(import(""), "");
  EXPECT_FALSE(dir_.exists("JUBILOT.DAT"));
}

}  // namespace
}  // namespace jubilot
