// Reading nodelst.cfg and opening the nodelist index.
#include "fido/nodelist_config.h"

#include "fido/ftn_address.h"
#include "platform/files.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {

NodelistState nodelist;

namespace {

constexpr std::size_t MAX_KEY_LENGTH = 20;
constexpr std::size_t MAX_LIST_FILE_LENGTH = 12;
constexpr std::string_view INDEX_SIGNATURE("IDX\x1A", 4);
constexpr std::size_t INDEX_HEADER_SIZE = 64;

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
    entry.number = static_cast<std::uint16_t>(readClampedNumber(value, 0, 999));
  } else if (key == "format") {
    entry.format = static_cast<std::uint8_t>(readClampedNumber(value, 0, 6));
  }
}

std::int32_t signed32(std::string_view header, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) {
    value = value << 8 | static_cast<std::uint8_t>(header[offset + i]);
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::vector<NodelistConfigEntry> parseNodelistConfig(const std::vector<Text>& lines) {
  std::vector<NodelistConfigEntry> lists;
  std::size_t next = 0;
  while (next < lines.size()) {
    NodelistConfigEntry entry;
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
      applyKey(entry, lowerAscii(line.substr(0, equals)).view().substr(0, MAX_KEY_LENGTH), value);
      if (value.empty()) {
        break;
      }
    }
    if (entry.format >= 1 && entry.format <= 5 && lists.size() < MAX_NODELISTS) {
      lists.push_back(std::move(entry));
    }
  }
  return lists;
}

std::optional<NodelistIndexHeader> parseNodelistIndexHeader(std::string_view bytes) {
  std::string header(bytes.substr(0, INDEX_HEADER_SIZE));
  header.resize(INDEX_HEADER_SIZE, '\0');
  if (std::string_view(header).substr(0, INDEX_SIGNATURE.size()) != INDEX_SIGNATURE) {
    return std::nullopt;
  }
  NodelistIndexHeader result;
  result.netTablePosition = signed32(header, 4);
  result.netTableCount = static_cast<std::uint16_t>(static_cast<std::uint8_t>(header[8]) |
                                                    static_cast<std::uint8_t>(header[9]) << 8);
  result.blockBase = signed32(header, 10);
  // A negative position lies outside the file as much as one past its end.
  if (result.netTablePosition < 0 ||
      static_cast<std::size_t>(result.netTablePosition) >= bytes.size()) {
    return std::nullopt;
  }
  return result;
}

bool openNodelist(std::string_view xpPath) {
  closeNodelist();
  NodelistState state;
  state.directory = std::string(xpPath);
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

  const std::string indexPath = state.directory + "FIDO/nodelist.idx";
  if (!platform::fileExists(indexPath) ||
      platform::readFileBytes(indexPath, state.indexBytes) != platform::ReadStatus::Ok) {
    return false;
  }
  const std::optional<NodelistIndexHeader> header = parseNodelistIndexHeader(state.indexBytes);
  if (!header) {
    return false;
  }
  state.index = *header;
  state.open = true;
  nodelist = std::move(state);
  return true;
}

void closeNodelist() {
  nodelist = NodelistState();
}

Text nodelistFileName(int n) {
  if (n < 1 || static_cast<std::size_t>(n) > nodelist.lists.size()) {
    return Text();
  }
  const NodelistConfigEntry& entry = nodelist.lists[static_cast<std::size_t>(n - 1)];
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
