/*
 * Turns the cards of a vCard file into DAT records and appends them in one call at the end. Each
 * date passes the same gates in turn: its form, the fault check of the /ADD: import, then a set of
 * keys that starts with the entries in `servers` and grows with each one accepted. Until that
 * final append nothing is written, the records just collect in a vector. `servers` and `settings`
 * must be filled before importVCardFile runs, or known entries would be taken for new.
 */
#include "import/vcard_import.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "data/tables.h"
#include "import/extraction.h"
#include "import/field_editor.h"
#include "import/vcard_reader.h"
#include "platform/reading.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view ANNIVERSARY = "Hochzeitstag";
constexpr std::string_view LEAD_DAYS = "2";

constexpr std::string_view SKIP_NO_EMAIL = "Keine E-Mail-Adresse, nicht eingetragen: ";
// The byte 0x81 is "ü" in code page 437, the character set of the program's texts.
constexpr std::string_view SKIP_DATE = "Datum ung\x81ltig, nicht eingetragen: ";
constexpr std::string_view NO_NAME = "(ohne Namen)";
constexpr std::string_view ASK_SERVER =
    "Kein VCF_SERVER in [PREFERENCES]: Server f\x81r die Adressen der vCard-Datei?";
constexpr std::string_view SERVER_PROMPT = "Server: ";
// The length up to which the editor lets the user type a server, as /ADD:.
constexpr std::size_t SERVER_LENGTH = 20;

// An entry as the DAT file tells it from others: the folded address, the
// occasion in upper case and the date.
std::string entryKey(std::string_view address, std::string_view occasion, DateValue date) {
  // The line feeds keep the parts from running into each other. The date goes in as a number, so
  // two spellings of one day give the same key.
  return concat({upperFolded(address).view(), "\n", upperCopy(trimmedView(occasion)).view(), "\n",
                 numberToText(static_cast<std::uint32_t>(date)).view()});
}

// The server's name is not part of the key, so an entry that stands under another server also
// counts as known.
std::set<std::string> keysOfDatFile() {
  std::set<std::string> keys;
  for (const ServerRecord& server : servers) {
    for (const AddressRecord& address : server.addresses) {
      for (const DateEntry& entry : address.dates) {
        keys.insert(entryKey(address.address, entry.occasion, entry.date));
      }
    }
  }
  return keys;
}

Text cardName(const VCard& card) {
  if (!card.formattedName.empty()) {
    return card.formattedName;
  }
  return card.givenName.empty() ? Text(NO_NAME) : card.givenName;
}

Text askServer() {
  writeLine(ASK_SERVER);
  writeLine();
  Text server;
  writeText(SERVER_PROMPT);
  editField(server, FieldChars::Printable, SERVER_LENGTH);
  writeLine();
  writeLine();
  return server;
}

}  // namespace

Text missingVCardFileMessage(std::string_view path) {
  return Text(concat({"Fehler /VCF: vCard-Datei ", path, " nicht gefunden."}));
}

void importVCardFile() {
  std::string bytes;
  if (platform::readFileBytes(settings.vcfFile, bytes) == platform::ReadStatus::NotFound) {
    fatalError(1, missingVCardFileMessage(settings.vcfFile));
  }
  const std::vector<VCard> cards = readVCards(bytes);
  // Asked after the file has been read, so a missing file ends the run before the user types
  // anything.
  const Text server = settings.vcfServer.empty() ? askServer() : settings.vcfServer;
  std::set<std::string> known = keysOfDatFile();
  // One new card with both dates gives: empty, server, empty, address, date, date, empty.
  std::vector<std::string> records = {"", serverRecord(server), ""};
  std::uint32_t count = 0;
  for (const VCard& card : cards) {
    const struct {
      std::string_view occasion;
      const std::optional<Text>& value;
    } dates[] = {{BIRTHDAY, card.birthday}, {ANNIVERSARY, card.anniversary}};
    // Comes before the e-mail check, so that a card with neither a date nor an address is passed
    // over without a message.
    if (!card.birthday && !card.anniversary) {
      continue;
    }
    if (card.email.empty()) {
      writeLine(SKIP_NO_EMAIL + cardName(card));
      continue;
    }
    const Text alias = vCardAlias(card);
    const Text address = alias.empty() ? card.email : card.email + ", " + alias;
    // The address record waits for the first accepted date; a card whose dates are all refused or
    // known leaves no address without entries.
    bool addressWritten = false;
    for (const auto& [occasion, value] : dates) {
      if (!value) {
        continue;
      }
      // Checks the form alone: 20230230 comes out as "30.02.2023", so the entry still has to pass
      // reportFault.
      const std::optional<Text> dateText = vCardDateText(value->view());
      if (!dateText) {
        writeLine(SKIP_DATE + address + " " + *value);
        continue;
      }
      const ImportEntry entry{server, address, Text(occasion), *dateText, Text(LEAD_DAYS)};
      if (reportFault(entry)) {
        continue;
      }
      // One insert both looks the entry up and remembers it. The key takes the e-mail address
      // without the alias, so a changed given name does not make a known date new.
      if (!known.insert(entryKey(card.email, occasion, parseDate(*dateText, settings.today)))
               .second) {
        continue;
      }
      writeLine(address + " " + *dateText);
      ++count;
      if (!addressWritten) {
        records.push_back(addressRecord(address));
        addressWritten = true;
      }
      records.push_back(dateRecord(entry));
    }
    if (addressWritten) {
      records.emplace_back();
    }
  }
  // The vector holds the server record even when nothing is new; without this test each repeated
  // import would append it.
  if (count > 0) {
    bool endChecked = false;
    appendToDat(endChecked, records);
  }
  writeLine();
  writeLine(numberToText(count) + " Termine in " + settings.datFileName + " eingetragen.");
  writeLine();
}

}  // namespace jubilot
