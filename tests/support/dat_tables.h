// The tables the DAT reader fills, as text: for comparing two readings.
#pragma once

#include <string>

#include "data/tables.h"
#include "state/settings.h"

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

}  // namespace jubilot::testing
