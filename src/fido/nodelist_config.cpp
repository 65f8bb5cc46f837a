// Reading nodelst.cfg and opening the nodelist index.
#include "fido/nodelist_config.h"

#include "fido/ftn_address.h"
#include "platform/paths.h"
#include "platform/reading.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {

// Filled by openNodelist only on full success; nodelistFileName and the index lookup read it.
NodelistState nodelist;

namespace {

constexpr std::size_t MAX_KEY_LENGTH = 20;
constexpr std::size_t MAX_LIST_FILE_LENGTH = 12;

// Lower case of A-Z only.
Text lowerAscii(std::string_view text) {
  Text lower(text);
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (lower[i] >= 'A' && lower[i] <= 'Z') {
      lower[i] = static_cast<char>(lower[i] - 'A' + 'a');
    }
  }
  return lower;
}

// Applies one "key=value" line to the entry. The keys that describe
// CrossPoint's own list maintenance (updatefile, updatearchive, delupdate,
// dodiff, process-by, zone, address) are accepted like unknown ones:
// nothing here needs their values.
void applyKey(NodelistConfigEntry& entry, std::string_view key, std::string_view value) {
  if (key == "listfile") {
    entry.listFile = Text(value.substr(0, MAX_LIST_FILE_LENGTH));
  } else if (key == "number") {
    // The upper limit 999 keeps the number within the three digits that replace "###".
    entry.number = static_cast<std::uint16_t>(
        readDecimal(value, DecimalForm::Padded, Overflow::Clamp, 0, 999).value_or(0));
  } else if (key == "format") {
    // The limit is 6, not 5, so that a format of 9 becomes 6 and its block is dropped instead of
    // passing as format 5.
    entry.format = static_cast<std::uint8_t>(
        readDecimal(value, DecimalForm::Padded, Overflow::Clamp, 0, 6).value_or(0));
  }
}

}  // namespace

std::vector<NodelistConfigEntry> parseNodelistConfig(const std::vector<Text>& lines) {
  std::vector<NodelistConfigEntry> lists;
  std::size_t next = 0;
  while (next < lines.size()) {
    NodelistConfigEntry entry;
    // Both loops advance the same `next`, so each line is consumed once and the outer loop ends.
    while (next < lines.size()) {
      const std::string_view line = lines[next++].view();
      const std::size_t equals = line.find('=');
      if (equals == std::string_view::npos) {
        if (line.empty()) {
          break;
        }
        continue;
      }
      const std::string_view value = line.substr(equals + 1);
      // The lower-cased key is a temporary that lives until applyKey returns, so the view into it
      // must not be kept. The line is applied before the test for an empty value: a closing
      // "format=" sets the format to 0 and drops the block.
      applyKey(entry, lowerAscii(line.substr(0, equals)).view().substr(0, MAX_KEY_LENGTH), value);
      if (value.empty()) {
        break;
      }
    }
    // Repeated empty lines make entries with format 0, which are dropped here and so do not shift
    // the list numbers.
    if (entry.format >= 1 && entry.format <= 5 && lists.size() < MAX_NODELISTS) {
      lists.push_back(std::move(entry));
    }
  }
  return lists;
}

bool openNodelist(std::string_view xpPath) {
  // Closing first means that every false return leaves nothing open. xpPath must not point into
  // nodelist.directory, which is reset here.
  closeNodelist();
  NodelistState state;
  state.directory = std::string(xpPath);
  // An empty path stays empty, which makes the file names below relative to the current directory.
  if (!state.directory.empty() && state.directory.back() != '/') {
    state.directory += '/';
  }
  const std::string cfgPath = state.directory + "FIDO/nodelst.cfg";
  std::vector<Text> lines;
  if (!platform::fileExists(cfgPath) ||
      platform::readTextLines(cfgPath, lines) != platform::ReadStatus::Ok) {
    return false;
  }
  state.lists = parseNodelistConfig(lines);

  if (!openNodelistIndex(state.directory + "FIDO/nodelist.idx", state.index)) {
    return false;
  }
  state.open = true;
  // The state is built locally and moved in last, so a failed index never leaves a half-filled
  // nodelist.
  nodelist = std::move(state);
  return true;
}

void closeNodelist() {
  nodelist = NodelistState();
}

Text nodelistFileName(int n) {
  // List numbers also come from the index file, so one beyond the configuration must give an empty
  // name, which readListLine takes as not found.
  if (n < 1 || static_cast<std::size_t>(n) > nodelist.lists.size()) {
    return Text();
  }
  const NodelistConfigEntry& entry = nodelist.lists[static_cast<std::size_t>(n - 1)];
  // A copy, so the entry keeps its "###" pattern for later calls.
  Text name = entry.listFile;
  const std::size_t placeholder = name.find("###");
  if (placeholder != Text::npos) {
    name.erase(placeholder, 3);
    name.insert(placeholder, numberToText(entry.number, 10, 3));
  }
  return name;
}

void openNodelistOrStop(std::string_view xpPath) {
  if (!openNodelist(xpPath)) {
    fatalError(17, "Fehler: Nodelistenindex nicht gefunden");
  }
}

}  // namespace jubilot
