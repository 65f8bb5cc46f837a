#include "data/redundancy.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "calendar/date_value.h"
#include "data/records.h"
#include "data/tables.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/hashing.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view HEADING = "Redundanzen werden entfernt ...";

void showMark(std::string_view mark) {
  if (!settings.quiet) {
    writeText(mark);
  }
}

void showMergeEnd() {
  if (!settings.quiet) {
    endProgress();
  }
}

void showMoved() {
  if (!settings.quiet) {
    showProgress();
  }
}

InsertMode sortedMode() {
  return settings.sortInverse ? InsertMode::Descending : InsertMode::Ascending;
}

// readServerBoxes leaves a server that no box matched with empty box texts
// and net type and script 0; a box gives it at least one of them.
bool matchedBox(const ServerRecord& server) {
  return !server.userName.empty() || !server.fileName.empty() || !server.realName.empty() ||
         !server.pointName.empty() || !server.domain.empty() || server.netType != 0 ||
         server.script != 0;
}

void moveAddresses(ServerRecord& from, ServerRecord& into, InsertMode mode) {
  AddressList moving = std::move(from.addresses);
  for (AddressRecord& address : moving) {
    insertAddress(into.addresses, std::move(address), mode);
    showMoved();
  }
}

void moveDates(AddressRecord& from, AddressRecord& into, InsertMode mode) {
  DateEntryList moving = std::move(from.dates);
  for (DateEntry& entry : moving) {
    insertDateEntry(into.dates, std::move(entry), mode);
    showMoved();
  }
}

// Servers equal after folding stand side by side; the first stays, unless
// only the second matched a box.
void mergeServers(InsertMode mode) {
  if (servers.empty()) {
    return;
  }
  auto current = servers.begin();
  Text currentName = upperFolded(current->name);
  for (auto next = std::next(current); next != servers.end(); next = std::next(current)) {
    Text nextName = upperFolded(next->name);
    if (nextName != currentName) {
      showMark("s");
      current = next;
      currentName = std::move(nextName);
      continue;
    }
    showMark("!");
    if (!matchedBox(*current) && matchedBox(*next)) {
      moveAddresses(*current, *next, mode);
      current = servers.erase(current);
    } else {
      moveAddresses(*next, *current, mode);
      servers.erase(next);
    }
    showMergeEnd();
  }
}

// Each address is compared with all that stayed before it in the list. The
// first one of a list always stays and is compared with none. The addresses
// that stayed are found through an open table of the hashes of their
// folded address and alias; a hash that matches is checked on the texts.
std::size_t foldedPairHash(const AddressRecord& address) {
  return mixBytes(upperFolded(address.alias), mixBytes(upperFolded(address.address)));
}

bool foldedEqual(const AddressRecord& a, const AddressRecord& b) {
  return upperFolded(a.address) == upperFolded(b.address) &&
         upperFolded(a.alias) == upperFolded(b.alias);
}

struct KeptAddress {
  std::size_t hash = 0;
  AddressRecord* address = nullptr;  // none: the slot is free
};

void mergeAddresses(ServerRecord& server, InsertMode mode) {
  std::size_t slots = 2;
  while (slots < 2 * server.addresses.size()) {
    slots *= 2;
  }
  std::vector<KeptAddress> kept(slots);
  for (auto it = server.addresses.begin(); it != server.addresses.end();) {
    const std::size_t hash = foldedPairHash(*it);
    std::size_t slot = hash & (slots - 1);
    while (kept[slot].address != nullptr &&
           !(kept[slot].hash == hash && foldedEqual(*kept[slot].address, *it))) {
      slot = (slot + 1) & (slots - 1);
    }
    if (kept[slot].address != nullptr) {
      showMark("!");
      moveDates(*it, *kept[slot].address, mode);
      it = server.addresses.erase(it);
      showMergeEnd();
    } else {
      kept[slot] = KeptAddress{hash, &*it};
      if (it != server.addresses.begin()) {
        showMark("a");
      }
      ++it;
    }
  }
}

// Each date entry is compared with all that stayed before it in the list.
void dropRepeatedDates(AddressRecord& address) {
  if (address.dates.size() < 2) {
    return;  // the first entry stays and is compared with none
  }
  using Identity = std::tuple<DateValue, std::uint16_t, Text, OptionalStoredText>;
  std::set<Identity> kept;
  for (auto it = address.dates.begin(); it != address.dates.end();) {
    if (!kept.emplace(it->date, it->leadDays, upperFolded(it->occasion), it->macroText).second) {
      showMark("!");
      it = address.dates.erase(it);
    } else {
      if (it != address.dates.begin()) {
        showMark("d");
      }
      ++it;
    }
  }
}

}  // namespace

void removeRedundancies() {
  if (!settings.quiet) {
    writeLine(HEADING);
  }
  const InsertMode mode = sortedMode();
  mergeServers(mode);
  for (ServerRecord& server : servers) {
    mergeAddresses(server, mode);
  }
  for (ServerRecord& server : servers) {
    for (AddressRecord& address : server.addresses) {
      dropRepeatedDates(address);
    }
  }
  if (!settings.quiet) {
    writeLine();
    writeLine();
  }
}

}  // namespace jubilot
