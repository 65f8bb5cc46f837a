// The tables the DAT reader fills, as text: for comparing two readings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/compaction.h"
#include "data/dat_file.h"
#include "data/redundancy.h"
#include "data/tables.h"
#include "platform/reading.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "support/text.h"

namespace jubilot::testing {

// Every macro, then every server with its addresses and their date entries,
// one record a line and every field of each (origin, next occurrence, lead
// days and days since as numbers), in table order; last the log holding
// time, which the reader raises.
inline std::string datTablesText() {
  std::string out;
  for (const Macro& macro : macros) {
    out += "M " + macro.name.str() + " = " + macro.value.str() + "\n";
  }
  for (const ServerRecord& server : servers) {
    out += "S " + server.name.str() + "\n";
    for (const AddressRecord& address : server.addresses) {
      out += " A " + address.address.str() + " | " + address.alias.str() + "\n";
      for (const DateEntry& d : address.dates) {
        out += "  D " + d.occasion.str() + " | " + (d.macroText ? d.macroText->str() : "-") +
               " | " + std::to_string(d.date) + " " + std::to_string(d.nextDate) + " " +
               std::to_string(d.leadDays) + " " + std::to_string(d.daysSince) + "\n";
      }
    }
  }
  return out + "keep " + std::to_string(settings.logKeepDays) + "\n";
}

// True when a record of the tables is longer than the shortest form of its
// first line can hold: "S:" name, "A:" address ["," alias], "D:" occasion ",".
inline bool holdsATooLongRecord() {
  for (const ServerRecord& server : servers) {
    if (2 + server.name.size() > 255) {
      return true;
    }
    for (const AddressRecord& address : server.addresses) {
      if (2 + address.address.size() + (address.alias.empty() ? 0 : 1 + address.alias.size()) >
          255) {
        return true;
      }
      for (const DateEntry& d : address.dates) {
        if (3 + d.occasion.size() > 255) {
          return true;
        }
      }
    }
  }
  return false;
}

// Reads the DAT file that the settings name as a /C run does (sorted, its
// redundancies removed); false when the reader stops the run. The tables
// stay for the caller.
inline bool readAsCompactionDoes() {
  try {
    readDatFile();
  } catch (const platform::RunStopped&) {
    return false;
  }
  removeRedundancies();
  return true;
}

// What /C would write for the file at `path`, from the tables read.
inline std::string compactedContentOf(std::string_view path) {
  std::vector<Text> lines;
  platform::readTextLines(path, lines);
  return compactedDatContent(lines);
}

}  // namespace jubilot::testing
