// Reading the default boxes and the box database into the server records.
#include "output/server_boxes.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/tables.h"
#include "output/box_database.h"
#include "output/crosspoint_config.h"
#include "state/settings.h"
#include "support/console.h"

namespace jubilot {
namespace {

constexpr std::string_view MEMORY_MESSAGE = "GetServ: Zu wenig Speicher.";

// The fields taken from every record, in the order of BoxLayout.
constexpr std::array<std::string_view, 8> BOX_FIELD_NAMES = {
    "BOXNAME", "USERNAME", "DATEINAME", "REALNAME", "POINTNAME", "DOMAIN", "NETZTYP", "SCRIPT"};

// The sender address of a box, in the layout of the point program's Linux
// successor; older databases do not have it.
constexpr std::string_view EMAIL_FIELD_NAME = "EMAIL";

struct BoxLayout {
  std::array<const BoxDbField*, BOX_FIELD_NAMES.size()> fields{};
  const BoxDbField* email = nullptr;  // absent in older layouts
};

[[noreturn]] void stopNotFound(std::string_view path) {
  fatalError(1, "GetServ: Datei " + std::string(path) + " nicht gefunden.");
}

// Finds the eight fields and makes sure that a record fits the buffer and
// holds each of them; stops the run otherwise (the database is closed
// first).
BoxLayout checkLayout(BoxDb& db, std::string_view path) {
  BoxLayout layout;
  for (std::size_t i = 0; i < BOX_FIELD_NAMES.size(); ++i) {
    layout.fields[i] = findBoxField(db, BOX_FIELD_NAMES[i]);
    if (layout.fields[i] == nullptr) {
      closeBoxDb(db);
      fatalError(1, "GetServ: Feld " + std::string(BOX_FIELD_NAMES[i]) + " fehlt in Datei " +
                        std::string(path) + ".");
    }
  }
  layout.email = findBoxField(db, EMAIL_FIELD_NAME);
  bool fits = db.recordSize <= BOX_RECORD_BUFFER_SIZE;
  for (const BoxDbField* field : layout.fields) {
    fits = fits && fieldInsideRecord(db, *field);
  }
  fits = fits && (layout.email == nullptr || fieldInsideRecord(db, *layout.email));
  if (!fits) {
    closeBoxDb(db);
    fatalError(1, "GetServ: Datei " + std::string(path) + " hat ein ung\x81ltiges Format.");
  }
  return layout;
}

// The box of one record as a server record: its name is the BOXNAME.
ServerRecord takeFields(const BoxLayout& layout, std::span<const char> record) {
  const auto text = [&](std::size_t i) { return boxFieldText(*layout.fields[i], record); };
  ServerRecord box;
  box.name = text(0);
  box.userName = text(1);
  box.fileName = text(2);
  box.realName = text(3);
  box.pointName = text(4);
  box.domain = text(5);
  box.netType = boxFieldByte(*layout.fields[6], record);
  box.script = boxFieldByte(*layout.fields[7], record);
  if (layout.email != nullptr) {
    box.email = boxFieldText(*layout.email, record);
  }
  return box;
}

// Copies the box fields, not the name.
void giveBox(ServerRecord& server, const ServerRecord& box) {
  server.userName = box.userName;
  server.fileName = box.fileName;
  server.realName = box.realName;
  server.pointName = box.pointName;
  server.domain = box.domain;
  server.email = box.email;
  server.netType = box.netType;
  server.script = box.script;
}

void giveNoBox(ServerRecord& server, std::uint8_t netType) {
  ServerRecord none;
  none.netType = netType;
  giveBox(server, none);
}

// A default box: the record that matched, or the one of a box that was not
// found, or a new one without a name when none was named.
void completeDefault(std::optional<ServerRecord>& box, bool matched, std::uint8_t netType) {
  if (!box) {
    box = newServer("");
  } else if (matched) {
    return;
  }
  giveNoBox(*box, netType);
}

void completeServers() {
  const std::string cfgPath = settings.xpPath + "XPOINT2.CFG";
  const std::optional<CrossPointDefaults> defaults = readCrossPointConfig(cfgPath);
  if (!defaults) {
    stopNotFound(cfgPath);
  }
  if (defaults->defaultBox) {
    defaultBox = newServer(*defaults->defaultBox);
  }
  if (defaults->defaultFidoBox) {
    defaultFidoBox = newServer(*defaults->defaultFidoBox);
  }

  const std::string dbPath = settings.xpPath + "BOXEN.DB1";
  BoxDb db;
  if (openBoxDb(db, dbPath) != BOX_DB_OK) {
    stopNotFound(dbPath);
  }
  const BoxLayout layout = checkLayout(db, dbPath);

  std::vector<ServerRecord*> records;
  for (ServerRecord& server : servers) {
    records.push_back(&server);
  }
  std::vector<bool> matched(records.size(), false);
  bool defaultMatched = false;
  bool fidoMatched = false;

  std::vector<char> buffer(BOX_RECORD_BUFFER_SIZE);
  seekFirstBoxRecord(db);
  for (std::uint32_t n = 0; n < db.recordCount; ++n) {
    bool deleted = false;
    if (readBoxRecord(db, buffer, deleted) != BOX_DB_OK) {
      // The file ends inside this record; every further one would be
      // short as well.
      break;
    }
    if (deleted) {
      continue;
    }
    const ServerRecord box =
        takeFields(layout, std::span<const char>(buffer.data(), db.recordSize));
    // A record without a box name names no box: it completes neither the
    // default server of the DAT file nor a default box left unnamed.
    if (box.name.empty()) {
      continue;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (records[i]->name == box.name) {
        giveBox(*records[i], box);
        matched[i] = true;
      }
    }
    if (defaultBox && defaultBox->name == box.name) {
      giveBox(*defaultBox, box);
      defaultMatched = true;
    }
    if (defaultFidoBox && defaultFidoBox->name == box.name) {
      giveBox(*defaultFidoBox, box);
      fidoMatched = true;
    }
  }
  closeBoxDb(db);

  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!matched[i]) {
      giveNoBox(*records[i], 0);
    }
  }
  completeDefault(defaultBox, defaultMatched, 0);
  completeDefault(defaultFidoBox, fidoMatched, NET_TYPE_FIDO);

  if (settings.userName.empty()) {
    settings.userName = defaultFidoBox->userName;
  }
}

}  // namespace

void readServerBoxes() {
  withMemoryGuard(MEMORY_MESSAGE, [] { completeServers(); });
}

std::string_view netTypeName(std::uint8_t netType) {
  switch (netType) {
    case 2: return "ZConnect";
    case 3: return "MagicNet";
    case 10: return "Quick-Mail";
    case 11: return "GS-Mailbox";
    case 20: return "Maus";
    case 30: return "Fido";
    case 40: return "UUCP/RFC";
    default: return "unbekannt";
  }
}

}  // namespace jubilot
