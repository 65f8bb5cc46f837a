#include "output/log_file.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "calendar/calendar.h"
#include "calendar/date_format.h"
#include "data/line_reader.h"
#include "data/tables.h"
#include "platform/reading.h"
#include "platform/replacing.h"
#include "state/file_names.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/hashing.h"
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
// table order, and chained by the hash of name and occasion: each bucket
// of a power-of-two table heads a chain of the hits whose hashes fall in
// it, in table order. So the hits a query for one address and occasion can
// match are those of one chain with that name and occasion, in table
// order, and the first of them whose date is close enough gives the same
// answer as the walk over the whole table. Each hit points at its entry of
// `logEntries`, which stays where it is while the version is unchanged.
// A hit is 16 bytes: its link holds the next hit of the chain and, in its
// top bit, whether the hit stands under the name without its mark.
constexpr std::uint32_t HELD_BACK_HIT = 0x80000000u;
constexpr std::uint32_t NO_HIT = HELD_BACK_HIT - 1;

struct LogHit {
  std::uint32_t hash;
  std::uint32_t link;  // the next hit (NO_HIT at the chain's end) | HELD_BACK_HIT
  const LogEntry* entry;

  std::uint32_t next() const { return link & ~HELD_BACK_HIT; }
  LogResult result() const {
    return (link & HELD_BACK_HIT) != 0 ? LogResult::HeldBack : LogResult::Handled;
  }
  std::string_view name() const {
    const std::string_view name = entry->name.view();
    return result() == LogResult::HeldBack ? name.substr(1) : name;
  }
};

std::uint32_t hitHash(std::string_view name, std::string_view occasion) {
  return static_cast<std::uint32_t>(mixBytes(occasion, mixBytes(name)));
}

// The index, and the version of logEntries it was built from.
struct LogIndex {
  bool built = false;
  std::uint64_t version = 0;
  std::vector<LogHit> hits;
  std::vector<std::uint32_t> chains;  // the first hit of each bucket, NO_HIT for none
};

LogIndex logIndex;

void dropLogIndex() {
  logIndex.built = false;
  logIndex.hits.clear();
  logIndex.chains.clear();
}

std::size_t bucketOf(std::uint32_t hash) {
  return hash & (logIndex.chains.size() - 1);
}

// Builds the index of `logEntries`; false (and no index) when memory runs
// out, so that the caller walks the table instead.
bool buildLogIndex() {
  dropLogIndex();
  try {
    std::vector<LogHit>& hits = logIndex.hits;
    hits.reserve(logEntries.size());
    for (const LogEntry& entry : logEntries) {
      const std::string_view name = entry.name.view();
      const std::string_view occasion = entry.occasion.view();
      hits.push_back(LogHit{hitHash(name, occasion), NO_HIT, &entry});
      if (!name.empty() && name.front() == HELD_BACK_MARK) {
        hits.push_back(LogHit{hitHash(name.substr(1), occasion), NO_HIT | HELD_BACK_HIT, &entry});
      }
    }
    if (hits.size() >= NO_HIT) {
      throw std::bad_alloc();  // more than a chain index can name: walk instead
    }
    std::size_t buckets = 1;
    while (buckets < hits.size()) {
      buckets *= 2;
    }
    logIndex.chains.assign(buckets, NO_HIT);
    // Linked from the back, so that each chain runs in table order.
    for (std::size_t i = hits.size(); i-- > 0;) {
      std::uint32_t& head = logIndex.chains[bucketOf(hits[i].hash)];
      hits[i].link = (hits[i].link & HELD_BACK_HIT) | head;
      head = static_cast<std::uint32_t>(i);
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

// trimmedView for the fields of a log line, whose date stands behind a run
// of blanks up to column 65: whole words of eight blanks are passed over at
// a time. Gives what trimmedView gives.
std::string_view trimmedField(std::string_view text) {
  constexpr std::uint64_t EIGHT_BLANKS = 0x2020202020202020u;
  std::size_t begin = 0;
  while (text.size() - begin >= 8 && wordAt(text.data() + begin) == EIGHT_BLANKS) {
    begin += 8;
  }
  return trimmedView(text.substr(begin));
}

// The fields of a line that holds a whole record: "name, occasion, date"
// with something after each comma and no "#" after the second. Such a line
// splits as the field reader would split it; any other significant line
// (a record that goes on over the next line, or an error) is left to it.
struct LineFields {
  std::string_view name;
  std::string_view occasion;
  std::string_view date;
};

bool splitWholeRecord(std::string_view line, LineFields& fields) {
  const std::size_t first = line.find(',');
  if (first == std::string_view::npos || first + 1 == line.size()) {
    return false;
  }
  const std::size_t second = line.find(',', first + 1);
  if (second == std::string_view::npos || second + 1 == line.size()) {
    return false;
  }
  const std::string_view date = line.substr(second + 1);
  if (date.find('#') != std::string_view::npos) {
    return false;
  }
  fields.name = trimmedField(line.substr(0, first));
  fields.occasion = trimmedField(line.substr(first + 1, second - first - 1));
  fields.date = trimmedField(date);
  return true;
}

// The occasions of the log's lines, upper-cased, as stored texts: one that
// repeats the one before shares its bytes, and a field written exactly as
// the one before (nearly every line) is not upper-cased again.
class LogOccasions {
 public:
  const StoredText& of(std::string_view field) {
    if (last_ != nullptr && raw_.view() == field) {
      return *last_;
    }
    last_ = nullptr;  // until both are set again
    Text upper(field);
    upperCase(upper);
    const StoredText& occasion = occasions_.of(upper);
    raw_ = field;
    last_ = &occasion;
    return occasion;
  }

 private:
  RepeatedText occasions_;
  Text raw_;                          // the field that gave *last_, as written
  const StoredText* last_ = nullptr;  // none before the first field
};

// Puts the record of a significant line that holds it whole into the
// table; false, with nothing put in, for any other line. Occasions that
// repeat the one before share its bytes. When memory runs
// out, stops with exit code 6 through lineError on `source`, showing the
// line.
bool takeWholeRecord(std::string_view line, InsertMode mode, LogTable& table, LineSource& source,
                     LogOccasions& occasions) {
  LineFields fields;
  if (!splitWholeRecord(line, fields)) {
    return false;
  }
  withLineMemoryGuard(source, MEMORY_MESSAGE, [&] {
    const DateValue date = parseDate(fields.date, settings.today);
    insertLogEntry(table, newLogEntry(fields.name, occasions.of(fields.occasion), date), mode);
  });
  return true;
}

// One record through the field reader, from its first significant line
// on, which may go on over later lines. Stops with exit code 4 or 6.
void parseRecord(Text rest, LineSource& source, const std::string& syntaxError, InsertMode mode,
                 LogTable& table) {
  const Text name = fieldBefore(rest, source, ',', syntaxError);
  Text occasion = fieldBefore(rest, source, ',', syntaxError);
  upperCase(occasion);
  const Text dateText = lastField(rest, source, syntaxError);
  const DateValue date = parseDate(dateText, settings.today);
  withLineMemoryGuard(source, MEMORY_MESSAGE,
                      [&] { insertLogEntry(table, newLogEntry(name, occasion, date), mode); });
}

// Reads every record of the source into the table from its first line on.
// A line that holds a whole record is split straight from the line; any
// other goes through parseRecord, which may take the lines after it.
void parseLogSource(LineSource& source, std::string_view path, InsertMode mode, LogTable& table) {
  dropLogIndex();
  runState.lineNumber = 0;
  const std::string syntaxError = concat({"Fehler in ", path, "."});
  LogOccasions occasions;
  for (std::string_view line = readDataLineView(source); !line.empty();
       line = readDataLineView(source)) {
    if (!takeWholeRecord(line, mode, table, source, occasions)) {
      parseRecord(Text(line), source, syntaxError, mode, table);
    }
  }
  closeLines(source);
}

}  // namespace

bool readLog(InsertMode mode) {
  runState.lineNumber = 0;
  const Text path = logPath();
  LineSource source;
  if (openLineStream(path, source) == platform::ReadStatus::NotFound) {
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
  const std::uint32_t hash = hitHash(address, occasionWanted);
  for (std::uint32_t at = logIndex.chains[bucketOf(hash)]; at != NO_HIT;) {
    const LogHit& hit = logIndex.hits[at];
    if (hit.hash == hash && hit.name() == address && hit.entry->occasion == occasionWanted &&
        isRecent(hit.entry->date, nextDate, leadDays)) {
      return hit.result();
    }
    at = hit.next();
  }
  return LogResult::NotHandled;
}

void releaseLogIndex() {
  dropLogIndex();
  logIndex.hits.shrink_to_fit();
  logIndex.chains.shrink_to_fit();
}

Text formatLogLine(std::string_view address, std::string_view occasion, DateValue date) {
  Text line = Text(address) + ", " + occasion + ", ";
  if (line.size() < DATE_COLUMN) {
    line.resize(DATE_COLUMN, ' ');
  }
  line += formatDate(date, DateStyle::German);
  return line;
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
