// Reading CrossPoint's nodelist index and the lines of its lists.
#include "fido/nodelist_index.h"

#include "fido/ftn_address.h"
#include "fido/nodelist_config.h"
#include "platform/stop.h"
#include "support/binary.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

constexpr std::string_view INDEX_SIGNATURE("IDX\x1A", 4);
constexpr std::string_view INDEX_FAULT = "Fehler in Nodelisten-Index!\a";
constexpr std::uint16_t DEFAULT_ZONE = 2;
constexpr std::size_t MAX_NAME_FIELD = 40;
constexpr std::size_t MAX_PHONE_FIELD = 30;
constexpr std::size_t MAX_FLAGS_FIELD = 40;

std::int32_t signed32(std::string_view bytes, std::size_t offset) {
  return static_cast<std::int32_t>(littleEndian32(bytes, offset));
}

// The entries of `size` bytes each that `bytes` holds, decoded one by one;
// a rest too short for an entry is ignored.
template <class Entry, class Decode>
std::vector<Entry> parseEntries(std::string_view bytes, std::size_t size, Decode decode) {
  std::vector<Entry> entries;
  entries.reserve(bytes.size() / size);
  for (std::size_t at = 0; at + size <= bytes.size(); at += size) {
    entries.push_back(decode(bytes.substr(at, size)));
  }
  return entries;
}

// `count` bytes of the file at `position` after checking that they lie
// inside it; a piece outside is a read failure. The position is 64-bit so
// that a base plus an offset cannot wrap.
std::string readInside(platform::RandomAccessFile& file, std::string_view path,
                       std::int64_t position, std::uint64_t count) {
  if (position < 0 || static_cast<std::uint64_t>(position) > file.size() ||
      count > file.size() - static_cast<std::uint64_t>(position)) {
    platform::readFailure(path);
  }
  return file.read(static_cast<std::uint64_t>(position), static_cast<std::size_t>(count));
}

// The position of `number` in a table ascending by number: the first entry
// not below it must hold it exactly; -1 when it does not.
std::int32_t positionOf(const std::vector<TableEntry>& table, std::uint16_t number) {
  for (const TableEntry& entry : table) {
    if (entry.number >= number) {
      return entry.number == number ? entry.position : -1;
    }
  }
  return -1;
}

// Zone and net as one number in the order of the index: by zone, then net.
std::uint32_t netKey(std::uint16_t zone, std::uint16_t net) {
  return std::uint32_t{zone} << 16 | net;
}

// The text up to the next comma, which is removed with it; an empty text
// and `rest` unchanged when no comma is left.
Text takeField(Text& rest, std::size_t maxLength) {
  const std::size_t comma = rest.find(',');
  if (comma == Text::npos) {
    return Text();
  }
  Text field = rest.substr(0, comma).substr(0, maxLength);
  rest.erase(0, comma + 1);
  return field;
}

// Reads the line at `position` of list `listNumber` into `entry`; false when
// the list has no file name or its file is missing.
bool readListLine(std::uint8_t listNumber, std::int32_t position, NodelistEntry& entry) {
  const Text name = nodelistFileName(listNumber);
  if (name.empty()) {
    return false;
  }
  const std::string path = nodelist.directory + "FIDO/" + name.str();
  platform::RandomAccessFile list;
  if (list.open(path) == platform::ReadStatus::NotFound) {
    return false;
  }
  // A line begins at a byte of the file: a position at or past its end is
  // outside it.
  if (static_cast<std::uint64_t>(position) >= list.size()) {
    platform::readFailure(path);
  }
  const std::uint64_t left = list.size() - static_cast<std::uint64_t>(position);
  const bool isPoint = entry.isPoint;
  entry = parseNodelistLine(
      list.read(static_cast<std::uint64_t>(position),
                left < MAX_LIST_LINE ? static_cast<std::size_t>(left) : MAX_LIST_LINE));
  entry.isPoint = isPoint;
  return true;
}

// Searches the record's node table (and, for a point, the point table) and
// reads the line found; true when the entry is found.
bool searchRecord(const NetRecord& record, const FtnAddress& address, NodelistEntry& entry) {
  NodelistIndex& index = nodelist.index;
  const std::vector<TableEntry> nodes =
      parseTableEntries(readInside(index.file, index.path, record.nodeTablePosition,
                                   std::uint64_t{record.nodeCount} * NODE_ENTRY_SIZE));
  std::int32_t position = positionOf(nodes, address.node);
  if (address.isPoint && position >= 0) {
    const std::uint16_t pointCount =
        littleEndian16(readInside(index.file, index.path, position, POINT_COUNT_SIZE), 0);
    const std::vector<TableEntry> points = parseTableEntries(
        readInside(index.file, index.path, std::int64_t{position} + std::int64_t{POINT_COUNT_SIZE},
                   std::uint64_t{pointCount} * NODE_ENTRY_SIZE));
    position = positionOf(points, address.point);
  }
  return position >= 0 && readListLine(record.listNumber, position, entry);
}

}  // namespace

std::optional<NodelistIndexHeader> parseNodelistIndexHeader(std::string_view bytes,
                                                            std::uint64_t fileSize) {
  std::string header(bytes.substr(0, INDEX_HEADER_SIZE));
  header.resize(INDEX_HEADER_SIZE, '\0');
  if (std::string_view(header).substr(0, INDEX_SIGNATURE.size()) != INDEX_SIGNATURE) {
    return std::nullopt;
  }
  NodelistIndexHeader result;
  result.netTablePosition = signed32(header, 4);
  result.netTableCount = littleEndian16(header, 8);
  result.blockBase = signed32(header, 10);
  // A negative position lies outside the file as much as one past its end.
  if (result.netTablePosition < 0 ||
      static_cast<std::uint64_t>(result.netTablePosition) >= fileSize) {
    return std::nullopt;
  }
  return result;
}

std::vector<NetIndexEntry> parseNetTable(std::string_view bytes) {
  return parseEntries<NetIndexEntry>(bytes, NET_INDEX_ENTRY_SIZE, [](std::string_view entry) {
    return NetIndexEntry{littleEndian16(entry, 0), littleEndian16(entry, 2),
                         littleEndian16(entry, 4), signed32(entry, 6)};
  });
}

std::vector<NetRecord> parseNetRecords(std::string_view bytes) {
  return parseEntries<NetRecord>(bytes, NET_RECORD_SIZE, [](std::string_view record) {
    return NetRecord{littleEndian16(record, 0),
                     littleEndian16(record, 2),
                     littleEndian16(record, 4),
                     static_cast<std::uint8_t>(record[6]),
                     static_cast<std::uint8_t>(record[7]),
                     signed32(record, 8)};
  });
}

std::vector<TableEntry> parseTableEntries(std::string_view bytes) {
  return parseEntries<TableEntry>(bytes, NODE_ENTRY_SIZE, [](std::string_view entry) {
    return TableEntry{littleEndian16(entry, 0), signed32(entry, 2)};
  });
}

NodelistEntry parseNodelistLine(std::string_view bytes) {
  NodelistEntry entry;
  entry.found = true;
  Text line(bytes.substr(0, bytes.find('\r')));
  if (line.empty() || line.back() != ',') {
    line += ',';  // a line of 255 bytes has no room left for it and stays as it is
  }
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '_') {
      line[i] = ' ';
    }
  }
  // The keyword and the number.
  const std::size_t first = line.find(',');
  const std::size_t second = line.find(',', first + 1);
  if (first == Text::npos || second == Text::npos) {
    return entry;
  }
  Text rest = line.substr(second + 1);
  entry.systemName = takeField(rest, MAX_NAME_FIELD);
  entry.location = takeField(rest, MAX_NAME_FIELD);
  entry.sysopName = takeField(rest, MAX_NAME_FIELD);
  entry.phone = takeField(rest, MAX_PHONE_FIELD);
  entry.baud =
      static_cast<std::uint16_t>(readDecimal(takeField(rest, Text::npos).view(),
                                             DecimalForm::Padded, Overflow::Clamp, 0, 65535)
                                     .value_or(0));
  entry.flags = rest.substr(0, MAX_FLAGS_FIELD);
  if (!entry.flags.empty()) {
    entry.flags.popBack();
  }
  return entry;
}

bool openNodelistIndex(std::string_view path, NodelistIndex& index) {
  index = NodelistIndex();
  if (index.file.open(path) == platform::ReadStatus::NotFound) {
    return false;
  }
  index.path = std::string(path);
  const std::uint64_t size = index.file.size();
  const std::optional<NodelistIndexHeader> header = parseNodelistIndexHeader(
      index.file.read(
          0, size < INDEX_HEADER_SIZE ? static_cast<std::size_t>(size) : INDEX_HEADER_SIZE),
      size);
  if (!header) {
    index = NodelistIndex();
    return false;
  }
  index.header = *header;
  index.netTable =
      parseNetTable(readInside(index.file, index.path, header->netTablePosition,
                               std::uint64_t{header->netTableCount} * NET_INDEX_ENTRY_SIZE));
  return true;
}

NodelistEntry lookupNode(std::string_view address, LookupMode mode) {
  NodelistEntry entry;
  if (!nodelist.open) {
    return entry;
  }
  FtnAddress wanted = parseFtnAddress(address, DEFAULT_ZONE);
  if (mode == LookupMode::NodeOnly) {
    wanted.isPoint = false;
  }
  entry.isPoint = wanted.isPoint;
  NodelistIndex& index = nodelist.index;
  const std::uint32_t wantedNet = netKey(wanted.zone, wanted.net);

  // The block of the last net table entry not above the address's net.
  const NetIndexEntry* block = nullptr;
  for (auto it = index.netTable.rbegin(); it != index.netTable.rend(); ++it) {
    if (netKey(it->zone, it->net) <= wantedNet) {
      block = &*it;
      break;
    }
  }
  if (block == nullptr) {
    return entry;
  }
  if (block->recordCount > MAX_BLOCK_RECORDS) {
    writeLine(INDEX_FAULT);
  }
  const std::vector<NetRecord> records = parseNetRecords(
      readInside(index.file, index.path, std::int64_t{index.header.blockBase} + block->blockOffset,
                 std::uint64_t{block->recordCount} * NET_RECORD_SIZE));

  // The records of the net follow those of the nets before it in the block.
  std::size_t next = 0;
  while (next < records.size() && netKey(records[next].zone, records[next].net) < wantedNet) {
    ++next;
  }
  for (; next < records.size() && netKey(records[next].zone, records[next].net) == wantedNet;
       ++next) {
    if (records[next].isPointList() == wanted.isPoint &&
        searchRecord(records[next], wanted, entry)) {
      break;
    }
  }
  return entry;
}

}  // namespace jubilot
