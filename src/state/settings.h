// The run's settings and state: one global instance of each.
//
// `settings` is filled by the configure step from the command line, the INI
// file and the environment, and read everywhere afterwards; only
// `logKeepDays` (raised by the DAT reader) and `userName` (filled from
// CrossPoint or with "SysOp") change later. `runState` holds the counters
// and flags that later phases raise; it only grows during a run.
#pragma once

#include <cstdint>
#include <string>

#include "calendar/date_value.h"
#include "support/last_line.h"
#include "support/text.h"

namespace jubilot {

enum class CheckFailAction : std::uint8_t { Send = 0, Query = 1, Trash = 2 };
enum class ListKind : std::uint8_t { NoList = 0, AgeList = 1, DateList = 2 };

struct Settings {
  bool verbose = false;
  bool report = false;
  bool reportOnlyWithMail = false;
  bool quiet = false;
  bool help = false;
  bool addMode = false;
  bool compact = false;
  bool batch = false;
  bool pageMode = false;
  bool sort = false;
  bool sortLastName = false;
  bool sortInverse = false;
  bool info = false;
  bool fidoAddressCheck = false;
  CheckFailAction checkFailAction = CheckFailAction::Query;
  ListKind listKind = ListKind::NoList;
  std::uint8_t ftnCheckLevel = 0;  // 0 none, 1../FC0, 2../FC1, 3../FC2
  std::uint16_t listDays = 365;
  std::uint16_t logKeepDays = 0;  // 0: keep the log for ever
  std::int16_t pageLength = 23;
  Text datFileName = "JUBILOT.DAT";
  Text cfgFileName = "JUBILOT.CFG";
  Text sigFileName = "JUBILOT.SIG";
  Text iniFileName = "JUBILOT.INI";
  Text reportBoard = "Jubilot";
  Text userName;
  // Paths of this machine, kept whole (see concat in support/text.h).
  std::string xpPath;      // ends in "/" once set
  std::string programDir;  // ends in "/"
  std::string addBufferFile;
  bool vcfMode = false;  // "/VCF:": import dates from a vCard file
  std::string vcfFile;   // its path, as typed
  Text vcfServer;        // INI "VCF_SERVER": the box of the imported addresses
  std::string icsFile;  // /ICS: the calendar export's path; empty without it
  Text fidoOrigin;
  DateValue today = 0;
};

struct RunState {
  bool versionKnown = false;
  bool updateInstall = false;
  std::uint16_t mailCount = 0;
  std::uint16_t reportEvents = 0;
  std::uint16_t calendarEntries = 0;
  std::uint16_t signatureCount = 0;
  std::uint32_t lastMessageSerial = 0;  // the serial of the last mail written, 0 before
  std::uint32_t lineNumber = 0;  // wider than a DOS word, so long files keep true line numbers
  LastLine lastLineText;  // see support/last_line.h; sources keep it before they go
};

// An import run (/ADD: or /VCF:): it appends to the DAT file, which need
// not exist yet, and makes no mails.
inline bool isImportRun(const Settings& s) {
  return s.addMode || s.vcfMode;
}

extern Settings settings;
extern RunState runState;

// Puts both back to their defaults (the start of a run; also used by tests).
void resetSettings();

}  // namespace jubilot
