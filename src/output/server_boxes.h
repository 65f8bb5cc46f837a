// Completing the server records with CrossPoint's box fields.
//
// `readServerBoxes` reads XPOINT2.CFG for the two default boxes and the box database BOXEN.DB1
// (both in settings.xpPath, read-only) and gives every
// server of `servers`, `defaultBox` and `defaultFidoBox` the user name, file
// name, real name, point name, domain, net type and script of the box whose
// BOXNAME equals its name (letter case included). Afterwards every server
// record and both default boxes are complete; a record that no box
// completed has empty texts, script 0 and net type 0 (30 for the FidoNet
// default box, whether it was named or not).
//
// Ends the run (fatalError) with:
//   1  "GetServ: Datei <path> nicht gefunden." for a missing XPOINT2.CFG,
//      or a BOXEN.DB1 that is missing or not a box database;
//   1  "GetServ: Feld <name> fehlt in Datei <path>." when the database lacks
//      one of BOXNAME, USERNAME, DATEINAME, REALNAME, POINTNAME, DOMAIN,
//      NETZTYP, SCRIPT;
//   1  "GetServ: Datei <path> hat ein ungültiges Format." when its records
//      are larger than the 8192-byte record buffer or one of those fields
//      lies outside the record;
//   6  "GetServ: Zu wenig Speicher." when memory runs out;
//   100 for a read error of the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace jubilot {

// CrossPoint's net type numbers that change how mails are written.
inline constexpr std::uint8_t NET_TYPE_ZCONNECT = 2;
inline constexpr std::uint8_t NET_TYPE_FIDO = 30;
inline constexpr std::uint8_t NET_TYPE_UUCP = 40;

// The size of the record buffer; larger database records are rejected.
inline constexpr std::size_t BOX_RECORD_BUFFER_SIZE = 8192;

// Completes servers, defaultBox and defaultFidoBox (see above). Expects the
// servers table to be complete. When settings.userName is empty it becomes
// the user name of defaultFidoBox (which may be empty as well).
void readServerBoxes();

// The name of a net type: "ZConnect" (2), "MagicNet" (3), "Quick-Mail"
// (10), "GS-Mailbox" (11), "Maus" (20), "Fido" (30), "UUCP/RFC" (40),
// "unbekannt" for every other number.
std::string_view netTypeName(std::uint8_t netType);

}  // namespace jubilot
