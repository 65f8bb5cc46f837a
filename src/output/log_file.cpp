#include "output/log_file.h"

#include <cstddef>
#include <functional>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

#include "calendar/calendar.h"
#include "calendar/date_format.h"
#include "data/line_reader.h"
#include "data/tables.h"
#include "platform/files.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view LOG_FILE = "JUBILOT.LOG";
constexpr std::string_view WORK_FILE = "JUBILTMP.$$$";
constexpr std::string_view BACKUP_FILE = "JUBILLOG.BAK";
constexpr std::string_view MEMORY_MESSAGE = "LOG: Zu wenig Speicher.";
constexpr std::string_view LINE_END = "\r\n";
constexpr char HELD_BACK_MARK = '!';
constexpr std::size_t DATE_COLUMN = 65;  // the date follows at least this many characters

std::string logPath() {
  return concat({settings.programDir, LOG_FILE});
}

// The index behind findLogEntry. Every entry of the table stands under its
// name as given (answering Handled) and, when the name begins with "!",
// also under the name without it (answering HeldBack). So the entries a
// query for one address and occasion can match are exactly those of one
// bucket, in table order, and the first of them whose date is close enough
// gives the same answer as the walk over the whole table.
struct BucketKey {
  std::string name;
  std::string occasion;
  bool operator==(const BucketKey&) const = default;
};

struct BucketKeyHash {
  std::size_t operator()(const BucketKey& key) const {
    const std::size_t h = std::hash<std::string>{}(key.name);
    return h ^ (std::hash<std::string>{}(key.occasion) + 0x9E3779B97F4A7C15u + (h << 6) + (h >> 2));
  }
};

struct LogHit {
  DateValue date;
  LogResult result;
};

// The index, and the version of logEntries it was built from.
struct LogIndex {
  bool built = false;
  std::uint64_t version = 0;
  std::unordered_map<BucketKey, std::vector<LogHit>, BucketKeyHash> buckets;
};

LogIndex logIndex;

void dropLogIndex() {
  logIndex.built = false;
  logIndex.buckets.clear();
}

// Builds the index of `logEntries`; false (and no index) when memory runs
// out, so that the caller walks the table instead.
bool buildLogIndex() {
  dropLogIndex();
  try {
    for (const LogEntry& entry : logEntries) {
      const std::string& name = entry.name.str();
      const std::string& occasion = entry.occasion.str();
      logIndex.buckets[BucketKey{name, occasion}].push_back(LogHit{entry.date, LogResult::Handled});
      if (!name.empty() && name.front() == HELD_BACK_MARK) {
        logIndex.buckets[BucketKey{name.substr(1), occasion}].push_back(
            LogHit{entry.date, LogResult::HeldBack});
      }
    }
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

void parseLogLines(std::vector<Text> lines, std::string_view path, InsertMode mode,
                   LogTable& table) {
  dropLogIndex();
  runState.lineNumber = 0;
  LineSource source{std::move(lines), 0};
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

bool readLog(InsertMode mode) {
  runState.lineNumber = 0;
  const Text path = logPath();
  LineSource source;
  if (openLines(path, source) == platform::ReadStatus::NotFound) {
    return false;
  }
  parseLogLines(std::move(source.lines), path, mode, logEntries);
  return true;
}

LogResult findLogEntry(std::string_view address, std::string_view occasion, DateValue nextDate,
                       std::uint16_t leadDays) {
  const Text wanted = upperCopy(occasion);
  if (!(logIndex.built && logIndex.version == logEntriesVersion) && !buildLogIndex()) {
    return walkLog(address, wanted, nextDate, leadDays);
  }
  const auto found =
      logIndex.buckets.find(BucketKey{std::string(address), std::string(wanted.view())});
  if (found == logIndex.buckets.end()) {
    return LogResult::NotHandled;
  }
  for (const LogHit& hit : found->second) {
    if (isRecent(hit.date, nextDate, leadDays)) {
      return hit.result;
    }
  }
  return LogResult::NotHandled;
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
    runState.logEndChecked = true;
    platform::appendTextLine(logPath(), line, concat({settings.programDir, WORK_FILE}),
                             concat({settings.programDir, BACKUP_FILE}));
    return;
  }
  platform::appendFileBytes(logPath(), std::string(line) + std::string(LINE_END));
}

void cutLog() {
  const Text path = logPath();
  std::vector<Text> oldLines;
  platform::readTextLines(path, oldLines);
  std::size_t removed = 0;
  const std::string content =
      withMemoryGuard(MEMORY_MESSAGE, [&] { return cutContent(oldLines, removed); });
  platform::replaceFile(path, content, concat({settings.programDir, WORK_FILE}),
                        concat({settings.programDir, BACKUP_FILE}));

  const Text message = logCutMessage(removed);
  appendLineOrStop(reportLines, "");
  appendLineOrStop(reportLines, message);
  if (!settings.quiet || settings.verbose) {
    writeLine();
    writeLine(message);
  }
}

}  // namespace jubilot
