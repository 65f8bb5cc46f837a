#include "data/cfg_file.h"

#include <utility>

#include "data/line_reader.h"
#include "data/tables.h"
#include "state/file_names.h"
#include "state/settings.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view TEMPLATE_MARKER = "-*-";
constexpr std::string_view MEMORY_MESSAGE = "CFG: Zu wenig Speicher.";

// Reads one template up to its closing marker into `occasion`.
void readTemplate(LineSource& source, std::string_view path, Occasion& occasion) {
  const std::string missingMarker = concat({"Fehler in ", path, ": -*- fehlt."});
  Text line;
  do {
    line = readTemplateLine(source);
  } while (line.empty() && !atEnd(source));
  if (line != TEMPLATE_MARKER) {
    lineError(source, 5, missingMarker);
  }
  for (;;) {
    line = readTemplateLine(source);
    // Compared before the end of the file is checked, since the closing marker may be the last
    // line; the other way round such a file would stop with code 5.
    if (line == TEMPLATE_MARKER) {
      return;
    }
    if (atEnd(source)) {
      lineError(source, 5, missingMarker);
    }
    withLineMemoryGuard(source, MEMORY_MESSAGE,
                        [&] { occasion.templateLines.push_back(newTextLine(line)); });
  }
}

}  // namespace

void parseCfgLines(std::vector<Text> lines, std::string_view path, OccasionTable& table) {
  LineSource source{std::move(lines), 0};
  watchEncoding(source);
  const std::string syntaxError = concat({"Fehler in ", path, "."});
  runState.lineNumber = 0;
  Text rest = readDataLine(source);
  while (!isFinished(source, rest)) {
    Text name = fieldBefore(rest, source, '=', syntaxError);
    upperCase(name);
    const Text description = lastField(rest, source, syntaxError);
    Occasion& occasion = withLineMemoryGuard(source, MEMORY_MESSAGE, [&]() -> Occasion& {
      table.push_front(newOccasion(name, description));
      return table.front();
    });
    readTemplate(source, path, occasion);
    rest = readDataLine(source);
  }
  warnIfUtf8(source, path);
}

const Occasion* occasionForMail(const OccasionTable& table, std::string_view name) {
  const Text key = upperCopy(name);
  for (const Occasion& candidate : table) {
    if (candidate.name == key) {
      return candidate.description.empty() ? nullptr : &candidate;
    }
  }
  return nullptr;
}

void readCfgFile() {
  const std::string path = ownFilePath(settings.cfgFileName);
  LineSource source = openRequiredLines(path);
  parseCfgLines(std::move(source.lines), path, occasions);
}

}  // namespace jubilot
