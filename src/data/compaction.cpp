#include "data/compaction.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/date_format.h"
#include "data/records.h"
#include "data/tables.h"
#include "platform/reading.h"
#include "platform/replacing.h"
#include "state/file_names.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

// The reader keeps the first 255 bytes of a line.
constexpr std::size_t MAX_LINE = 255;

constexpr std::string_view TOO_LONG_TAIL = ": Eintrag zu lang f\x81r eine Zeile.";

bool fits(std::string_view line) {
  return line.size() <= MAX_LINE;
}

// The record that no line can hold ends the run before anything is
// written: its beginning, an empty line and the message.
[[noreturn]] void refuseRecord(std::string_view record) {
  writeLine(record.substr(0, MAX_LINE));
  writeLine();
  fatalError(4, concat({"Fehler in ", ownFilePath(settings.datFileName), TOO_LONG_TAIL}));
}

// The first piece of a record, in its layout or, when that is too long, in
// the tight form; the record is refused when neither fits.
std::string headPiece(std::string layout, std::string tight) {
  if (fits(layout)) {
    return layout;
  }
  if (!fits(tight)) {
    refuseRecord(tight);
  }
  return tight;
}

// The lines of a record that may go on over the next line after each of
// its pieces: the pieces are joined by blanks, and a piece that would make
// the line too long begins the next one. Every piece fits a line.
std::vector<std::string> recordLines(std::initializer_list<std::string> pieces) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& piece : pieces) {
    if (line.empty()) {
      line = piece;
    } else if (line.size() + 1 + piece.size() <= MAX_LINE) {
      line += ' ';
      line += piece;
    } else {
      lines.push_back(std::move(line));
      line = piece;
    }
  }
  lines.push_back(std::move(line));
  return lines;
}

void append(std::vector<std::string>& out, std::vector<std::string> lines) {
  out.insert(out.end(), std::make_move_iterator(lines.begin()),
             std::make_move_iterator(lines.end()));
}

// The records of a list in the order they are written. The sorted reader
// puts a record in front of those whose sort keys equal its own, so each
// run of equal keys is written in reverse: it then reads back in the order
// it has here, and compacting the compacted file changes nothing. Read
// unsorted (in file order), the list is written as it stands.
template <class Record, class Order>
std::vector<const Record*> writingOrder(const OrderedList<Record, Order>& list) {
  std::vector<const Record*> records;
  std::vector<typename Order::Key> keys;
  records.reserve(list.size());
  keys.reserve(list.size());
  for (const Record& record : list) {
    records.push_back(&record);
    keys.push_back(Order::key(record));
  }
  if (!settings.sort) {
    return records;
  }
  std::size_t start = 0;
  for (std::size_t i = 1; i <= records.size(); ++i) {
    if (i < records.size() && keys[i] == keys[start]) {
      continue;
    }
    std::reverse(records.begin() + static_cast<std::ptrdiff_t>(start),
                 records.begin() + static_cast<std::ptrdiff_t>(i));
    start = i;
  }
  return records;
}

void addDate(std::vector<std::string>& out, const DateEntry& entry) {
  const Text date =
      entry.macroText ? entry.macroText->text() : formatDate(entry.date, DateStyle::German);
  const std::string_view occasion = entry.occasion;
  append(out, recordLines({headPiece(concat({"D: ", occasion, ","}), concat({"D:", occasion, ","})),
                           concat({date, ","}), std::to_string(entry.leadDays)}));
}

void addAddress(std::vector<std::string>& out, const AddressRecord& address) {
  out.emplace_back();
  const std::string_view text = address.address;
  const std::string_view alias = address.alias;
  if (alias.empty()) {
    out.push_back(headPiece(concat({"A: ", text}), concat({"A:", text})));
  } else {
    out.push_back(headPiece(concat({"A: ", text, ", ", alias}), concat({"A:", text, ",", alias})));
  }
  for (const DateEntry* entry : writingOrder(address.dates)) {
    addDate(out, *entry);
  }
}

// The servers with their addresses and dates.
std::vector<std::string> serverLines() {
  std::vector<std::string> out;
  for (const ServerRecord* server : writingOrder(servers)) {
    out.emplace_back();
    const std::string_view name = server->name;
    out.push_back(headPiece(concat({"Server: ", name}), concat({"S:", name})));
    for (const AddressRecord* address : writingOrder(server->addresses)) {
      addAddress(out, *address);
    }
  }
  return out;
}

bool namesOneOf(std::string_view line, const std::vector<const Macro*>& defined) {
  return std::any_of(defined.begin(), defined.end(), [line](const Macro* macro) {
    return line.find(macro->name.view()) != std::string_view::npos;
  });
}

// A macro record, after an empty line. Its line is substituted by the
// macros `defined` before it when the reader takes it in one piece, so a
// macro whose record names one of them is written with its name and its
// value on lines of their own, which the reader takes as they stand.
void addMacro(std::vector<std::string>& out, const Macro& macro,
              const std::vector<const Macro*>& defined) {
  out.emplace_back();
  const std::string_view name = macro.name;
  const std::string namePiece =
      fits(concat({name, " ="})) ? concat({name, " ="}) : concat({name, "="});
  std::vector<std::string> lines = recordLines({"Makro:", namePiece, macro.value.str()});
  if (std::any_of(lines.begin(), lines.end(),
                  [&](const std::string& line) { return namesOneOf(line, defined); })) {
    lines = {"Makro:", namePiece, macro.value.str()};
  }
  append(out, std::move(lines));
}

// How many macros of the table, from its start, no record line names: they
// stand above the records, the others below them, where no record follows.
std::size_t macrosAbove(const std::vector<std::string>& records) {
  std::vector<std::string_view> named;
  for (const std::string& line : records) {
    if (line.find('$') != std::string::npos) {
      named.push_back(line);
    }
  }
  std::size_t count = 0;
  for (const Macro& macro : macros) {
    for (std::string_view line : named) {
      if (line.find(macro.name.view()) != std::string_view::npos) {
        return count;
      }
    }
    ++count;
  }
  return count;
}

}  // namespace

std::vector<std::string> compactedDatLines(const std::vector<Text>& oldLines) {
  const std::vector<std::string> records = serverLines();
  std::vector<std::string> out;
  for (const Text& line : oldLines) {
    const std::string_view trimmed = trimmedView(line.view());
    if (!trimmed.empty() && trimmed.front() == '#') {
      out.emplace_back(trimmed);
    }
  }
  const std::size_t above = macrosAbove(records);
  std::vector<const Macro*> defined;
  for (const Macro& macro : macros) {
    if (defined.size() == above) {
      append(out, records);
    }
    addMacro(out, macro, defined);
    defined.push_back(&macro);
  }
  if (defined.size() == above) {
    append(out, records);
  }
  out.emplace_back();
  return out;
}

std::string compactedDatContent(const std::vector<Text>& oldLines) {
  std::string content;
  for (const std::string& line : compactedDatLines(oldLines)) {
    content += line;
    content += "\r\n";
  }
  return content;
}

void compactDatFile() {
  const std::string path = ownFilePath(settings.datFileName);
  std::vector<Text> oldLines;
  // A missing file has no comments to keep.
  platform::readTextLines(path, oldLines);
  platform::replaceFile(path, compactedDatContent(oldLines), ownFilePath(WORK_FILE_NAME),
                        ownFilePath(DAT_BACKUP_NAME));
}

}  // namespace jubilot
