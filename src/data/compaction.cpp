#include "data/compaction.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <tuple>

#include "calendar/date_format.h"
#include "data/records.h"
#include "data/tables.h"
#include "platform/reading.h"
#include "platform/replacing.h"
#include "state/file_names.h"
#include "state/settings.h"
#include "support/strings.h"

namespace jubilot {
namespace {

// The reader keeps the first 255 bytes of a line.
constexpr std::size_t MAX_LINE = 255;

std::string joined(std::initializer_list<std::string_view> parts) {
  std::string line;
  for (std::string_view part : parts) {
    line += part;
  }
  return line;
}

// A record that may go on over the next line after each of its pieces but
// the last: the pieces are joined by blanks, and a piece that would make
// the line too long begins the next one.
void addRecord(std::vector<std::string>& out, std::initializer_list<std::string> pieces) {
  std::string line;
  for (const std::string& piece : pieces) {
    if (line.empty()) {
      line = piece;
    } else if (line.size() + 1 + piece.size() <= MAX_LINE) {
      line += ' ';
      line += piece;
    } else {
      out.push_back(std::move(line));
      line = piece;
    }
  }
  out.push_back(std::move(line));
}

// A record that must stay on one line: the layout, or the tight form when
// the layout is too long.
void addLine(std::vector<std::string>& out, std::string layout, std::string tight) {
  out.push_back(layout.size() <= MAX_LINE ? std::move(layout) : std::move(tight));
}

// The records of a list in the order they are written: list order, with each
// run of equal sort keys in the order of `tieLess` (reversed with
// sortInverse). Among equal keys the reader puts the newest first, so
// without a fixed order every compaction would turn such a run round.
template <class Record, class Order, class TieLess>
std::vector<const Record*> writingOrder(const OrderedList<Record, Order>& list, TieLess tieLess) {
  std::vector<const Record*> records;
  std::vector<typename Order::Key> keys;
  records.reserve(list.size());
  keys.reserve(list.size());
  for (const Record& record : list) {
    records.push_back(&record);
    keys.push_back(Order::key(record));
  }
  const bool inverse = settings.sortInverse;
  const auto before = [&](const Record* a, const Record* b) {
    return inverse ? tieLess(*b, *a) : tieLess(*a, *b);
  };
  std::size_t start = 0;
  for (std::size_t i = 1; i <= records.size(); ++i) {
    if (i < records.size() && keys[i] == keys[start]) {
      continue;
    }
    if (i - start > 1) {
      std::stable_sort(records.begin() + static_cast<std::ptrdiff_t>(start),
                       records.begin() + static_cast<std::ptrdiff_t>(i), before);
    }
    start = i;
  }
  return records;
}

bool serverTie(const ServerRecord& a, const ServerRecord& b) {
  return a.name < b.name;
}

bool addressTie(const AddressRecord& a, const AddressRecord& b) {
  return std::forward_as_tuple(upperFolded(a.address), upperFolded(a.alias), a.address, a.alias) <
         std::forward_as_tuple(upperFolded(b.address), upperFolded(b.alias), b.address, b.alias);
}

// A plain date before every macro.
bool dateTie(const DateEntry& a, const DateEntry& b) {
  return a.macroText < b.macroText;
}

void addDate(std::vector<std::string>& out, const DateEntry& entry) {
  const Text date =
      entry.macroText ? entry.macroText->text() : formatDate(entry.date, DateStyle::German);
  addRecord(out, {joined({"D: ", entry.occasion, ","}), joined({date, ","}),
                  std::to_string(entry.leadDays)});
}

void addAddress(std::vector<std::string>& out, const AddressRecord& address) {
  out.emplace_back();
  if (address.alias.empty()) {
    addLine(out, joined({"A: ", address.address}), joined({"A:", address.address}));
  } else {
    addLine(out, joined({"A: ", address.address, ", ", address.alias}),
            joined({"A:", address.address, ",", address.alias}));
  }
  for (const DateEntry* entry : writingOrder(address.dates, dateTie)) {
    addDate(out, *entry);
  }
}

}  // namespace

std::vector<std::string> compactedDatLines(const std::vector<Text>& oldLines) {
  std::vector<std::string> out;
  for (const Text& line : oldLines) {
    const std::string_view trimmed = trimmedView(line.view());
    if (!trimmed.empty() && trimmed.front() == '#') {
      out.emplace_back(trimmed);
    }
  }
  for (const Macro& macro : macros) {
    out.emplace_back();
    addRecord(out, {"Makro:", joined({macro.name, " ="}), std::string(macro.value.view())});
  }
  for (const ServerRecord* server : writingOrder(servers, serverTie)) {
    out.emplace_back();
    addLine(out, joined({"Server: ", server->name}), joined({"S:", server->name}));
    for (const AddressRecord* address : writingOrder(server->addresses, addressTie)) {
      addAddress(out, *address);
    }
  }
  out.emplace_back();
  return out;
}

void compactDatFile() {
  const std::string path = ownFilePath(settings.datFileName);
  std::vector<Text> oldLines;
  // A missing file has no comments to keep.
  platform::readTextLines(path, oldLines);
  std::string content;
  for (const std::string& line : compactedDatLines(oldLines)) {
    content += line;
    content += "\r\n";
  }
  platform::replaceFile(path, content, ownFilePath(WORK_FILE_NAME), ownFilePath(DAT_BACKUP_NAME));
}

}  // namespace jubilot
