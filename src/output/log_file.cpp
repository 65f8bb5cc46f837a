#include "output/log_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <utility>

#include "calendar/calendar.h"
#include "calendar/date_format.h"
#include "data/line_reader.h"
#include "data/tables.h"
#include "output/held_appends.h"
#include "platform/files.h"
#include "state/file_names.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view MEMORY_MESSAGE = "LOG: Zu wenig Speicher.";
constexpr std::string_view LINE_END = "\r\n";
constexpr char HELD_BACK_MARK = '!';
constexpr std::size_t DATE_COLUMN = 65;  // the date follows at least this many characters

std::string logPath() {
  return ownFilePath(LOG_FILE_NAME);
}

// The index behind findLogEntry. Every entry of the table stands under its
// name as given (answering Handled) and, when the name begins with "!",
// also under the name without it (answering HeldBack). The hits are kept in
// one array ordered by the hash of name and occasion, and within one hash
// in table order; so the hits a query for one address and occasion can
// match are those of one run of equal hashes with that name and occasion,
// in table order, and the first of them whose date is close enough gives
// the same answer as the walk over the whole table. The names and
// occasions are views of the texts in `logEntries`, which stay where they
// are while the version is unchanged.
struct LogHit {
  std::size_t hash;
  std::uint32_t order;  // position of the hit in table order
  DateValue date;
  LogResult result;
  std::string_view name;
  std::string_view occasion;
};

std::size_t hitHash(std::string_view name, std::string_view occasion) {
  const std::size_t h = std::hash<std::string_view>{}(name);
  return h ^ (std::hash<std::string_view>{}(occasion) + 0x9E3779B97F4A7C15u + (h << 6) + (h >> 2));
}

// The index, and the version of logEntries it was built from.
struct LogIndex {
  bool built = false;
  std::uint64_t version = 0;
  std::vector<LogHit> hits;
};

LogIndex logIndex;

void dropLogIndex() {
  logIndex.built = false;
  logIndex.hits.clear();
}

// Builds the index of `logEntries`; false (and no index) when memory runs
// out, so that the caller walks the table instead.
bool buildLogIndex() {
  dropLogIndex();
  try {
    std::vector<LogHit>& hits = logIndex.hits;
    for (const LogEntry& entry : logEntries) {
      const std::string_view name = entry.name.view();
      const std::string_view occasion = entry.occasion.view();
      const auto order = static_cast<std::uint32_t>(hits.size());
      hits.push_back(
          LogHit{hitHash(name, occasion), order, entry.date, LogResult::Handled, name, occasion});
      if (!name.empty() && name.front() == HELD_BACK_MARK) {
        const std::string_view held = name.substr(1);
        hits.push_back(LogHit{hitHash(held, occasion), order + 1, entry.date, LogResult::HeldBack,
                              held, occasion});
      }
    }
    std::sort(hits.begin(), hits.end(), [](const LogHit& a, const LogHit& b) {
      return a.hash != b.hash ? a.hash < b.hash : a.order < b.order;
    });
    logIndex.version = logEntriesVersion;
    logIndex.built = true;
  } catch (const std::bad_alloc&) {
    dropLogIndex();
    return false;
  }
  return true;
}

bool isRecent(DateValue logged, DateValue nextDate, std::uint16_t leadDays) {
  return daysBetween(logged, nextDate) <= static_cast<std::int32_t>(leadDays);
}

// The walk itself, for a table whose index could not be built.
LogResult walkLog(std::string_view address, const Text& occasion, DateValue nextDate,
                  std::uint16_t leadDays) {
  for (const LogEntry& entry : logEntries) {
    if (entry.occasion != occasion || !isRecent(entry.date, nextDate, leadDays)) {
      continue;
    }
    const std::string_view name = entry.name.view();
    if (name == address) {
      return LogResult::Handled;
    }
    if (name.size() == address.size() + 1 && name.front() == HELD_BACK_MARK &&
        name.substr(1) == address) {
      return LogResult::HeldBack;
    }
  }
  return LogResult::NotHandled;
}

Text logCutMessage(std::size_t removed) {
  return "Log-Cut: " + numberToText(static_cast<std::uint32_t>(removed)) +
         " Log-Eintr\x84ge gel\x94scht.";
}

// The log after the cut: the comment lines of the old file, trimmed, then
// the entries young enough to stay; `removed` counts the others.
std::string cutContent(const std::vector<Text>& oldLines, std::size_t& removed) {
  std::string content;
  for (Text line : oldLines) {
    trimBlanks(line);
    if (line.startsWith("#")) {
      content += line.view();
      content += LINE_END;
    }
  }
  removed = 0;
  for (const LogEntry& entry : logEntries) {
    const std::int32_t age = daysBetween(entry.date, settings.today);
    if (settings.logKeepDays == 0 || age <= static_cast<std::int32_t>(settings.logKeepDays)) {
      content += formatLogLine(entry.name, entry.occasion, entry.date).view();
      content += LINE_END;
    } else {
      ++removed;
    }
  }
  return content;
}

}  // namespace

namespace {

void parseLogSource(LineSource& source, std::string_view path, InsertMode mode, LogTable& table) {
  dropLogIndex();
  runState.lineNumber = 0;
  const std::string syntaxError = concat({"Fehler in ", path, "."});
  // A record starts on the next significant line; comments and blank lines
  // up to the end of the file are no record, so a log without entries is
  // an empty table and not a syntax error.
  Text rest = readDataLine(source);
  while (!isFinished(source, rest)) {
    const Text name = nextField(rest, source, ',');
    if (!rest.startsWith(",")) {
      lineError(source, 4, syntaxError);
    }
    rest.erase(0, 1);
    Text occasion = nextField(rest, source, ',');
    upperCase(occasion);
    if (!rest.startsWith(",")) {
      lineError(source, 4, syntaxError);
    }
    rest.erase(0, 1);
    const Text dateText = nextField(rest, source, '#');
    if (!rest.empty()) {
      lineError(source, 4, syntaxError);
    }
    const DateValue date = parseDate(dateText, settings.today);
    withLineMemoryGuard(source, MEMORY_MESSAGE,
                        [&] { insertLogEntry(table, newLogEntry(name, occasion, date), mode); });
    rest = readDataLine(source);
  }
  closeLines(source);
}

}  // namespace

void parseLogLines(std::vector<Text> lines, std::string_view path, InsertMode mode,
                   LogTable& table) {
  LineSource source{std::move(lines), 0};
  parseLogSource(source, path, mode, table);
}

bool readLog(InsertMode mode) {
  runState.lineNumber = 0;
  const Text path = logPath();
  LineSource source;
  if (openLineSpans(path, source) == platform::ReadStatus::NotFound) {
    return false;
  }
  parseLogSource(source, path, mode, logEntries);
  return true;
}

LogResult findLogEntry(std::string_view address, std::string_view occasion, DateValue nextDate,
                       std::uint16_t leadDays) {
  const Text wanted = upperCopy(occasion);
  if (!(logIndex.built && logIndex.version == logEntriesVersion) && !buildLogIndex()) {
    return walkLog(address, wanted, nextDate, leadDays);
  }
  const std::string_view occasionWanted = wanted.view();
  const std::size_t hash = hitHash(address, occasionWanted);
  const auto first = std::partition_point(logIndex.hits.begin(), logIndex.hits.end(),
                                          [&](const LogHit& hit) { return hit.hash < hash; });
  for (auto hit = first; hit != logIndex.hits.end() && hit->hash == hash; ++hit) {
    if (hit->name == address && hit->occasion == occasionWanted &&
        isRecent(hit->date, nextDate, leadDays)) {
      return hit->result;
    }
  }
  return LogResult::NotHandled;
}

void releaseLogIndex() {
  dropLogIndex();
  logIndex.hits.shrink_to_fit();
}

Text formatLogLine(std::string_view address, std::string_view occasion, DateValue date) {
  Text line = Text(address) + ", " + occasion + ", ";
  if (line.size() < DATE_COLUMN) {
    line.resize(DATE_COLUMN, ' ');
  }
  line += formatDate(date, DateStyle::German);
  return line;
}

void appendLogLine(std::string_view line) {
  // The end of a log that the user may have edited is looked at before the
  // first line of a run is appended; after that the log ends with a line
  // end that this run wrote.
  if (!runState.logEndChecked) {
    // That look reads the log, so what is held goes first.
    writeHeldAppends();
    runState.logEndChecked = true;
    platform::appendTextLine(logPath(), line, ownFilePath(WORK_FILE_NAME),
                             ownFilePath(LOG_BACKUP_NAME));
    return;
  }
  std::string bytes;
  bytes.reserve(line.size() + LINE_END.size());
  bytes.append(line);
  bytes.append(LINE_END);
  appendLogBytes(logPath(), bytes);
}

void cutLog() {
  const Text path = logPath();
  std::vector<Text> oldLines;
  platform::readTextLines(path, oldLines);
  std::size_t removed = 0;
  const std::string content =
      withMemoryGuard(MEMORY_MESSAGE, [&] { return cutContent(oldLines, removed); });
  platform::replaceFile(path, content, ownFilePath(WORK_FILE_NAME), ownFilePath(LOG_BACKUP_NAME));

  const Text message = logCutMessage(removed);
  appendLineOrStop(reportLines, "");
  appendLineOrStop(reportLines, message);
  if (!settings.quiet || settings.verbose) {
    writeLine();
    writeLine(message);
  }
}

}  // namespace jubilot
