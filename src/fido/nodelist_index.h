// Looking up FidoNet addresses in CrossPoint's nodelist index
// FIDO/nodelist.idx, and reading the found line of a nodelist or point list.
//
// The index leads from zone and net through node (and point) to the byte
// position of a system's line in one of the lists of FIDO/nodelst.cfg. All
// numbers in it are little-endian; positions are byte offsets from the start
// of a file. Its parts, each read at its position:
//   header      64 bytes: "IDX" 1Ah, net table position (s32), net table
//               count (u16), block base (s32); a shorter file reads as if
//               filled up with zero bytes
//   net table   count x 10 bytes: net, zone, record count (u16 each), block
//               offset (s32, from the block base); one entry per block,
//               ascending by zone and net, carrying the block's first net
//   block       record count x 12 bytes: net, zone, node count (u16 each),
//               list number (u8, 1-based), list flags (u8, bit 0 = point
//               list), node table position (s32); one record per list that
//               holds the net
//   node table  node count x 6 bytes: node (u16), position (s32): the line
//               in a nodelist, the point table in a point list
//   point table point count (u16), then count x 6 bytes: point, position
// A negative position in a node or point table means "no entry".
//
// Only the header and the net table are held in memory, from openNodelist
// to closeNodelist. A lookup costs a few positioned reads: its block, and
// for each record of the net that it tries, the node table, for a point
// the point table, and at most 255 bytes of a list; it never reads a whole
// index or list.
//
// Capacities. An index as CrossPoint writes it has at most 300 net table
// entries, 200 records in a block, 3000 nodes in a node table and 700
// points in a point table. Larger tables are read as their counts say,
// since every read is checked against the size of its file instead; the
// memory they take is bounded by that size. A block of more than 200
// records first gives the console line "Fehler in Nodelisten-Index!" with
// the bell character, then is searched whole.
//
// Failures. Every part is checked against the size of its file before it
// is read. A table that does not lie wholly inside the index, or a line
// position outside its list file, is a read failure: the run ends with exit
// code 100 and "Fehler: Lesefehler bei " + the file's path, as the platform
// layer ends a read that fails. A list file that is missing is no failure:
// its record yields nothing and the next record of the net is tried.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/random_access_file.h"
#include "support/text.h"

namespace jubilot {

inline constexpr std::size_t INDEX_HEADER_SIZE = 64;
inline constexpr std::size_t NET_INDEX_ENTRY_SIZE = 10;
inline constexpr std::size_t NET_RECORD_SIZE = 12;
inline constexpr std::size_t NODE_ENTRY_SIZE = 6;
inline constexpr std::size_t POINT_COUNT_SIZE = 2;
inline constexpr std::size_t MAX_BLOCK_RECORDS = 200;
inline constexpr std::size_t MAX_LIST_LINE = 255;

// The fields of the index header that a lookup uses.
struct NodelistIndexHeader {
  std::int32_t netTablePosition = 0;
  std::uint16_t netTableCount = 0;
  std::int32_t blockBase = 0;
};

// One entry of the net table: the first net of a block and where it lies.
struct NetIndexEntry {
  std::uint16_t net = 0;
  std::uint16_t zone = 0;
  std::uint16_t recordCount = 0;
  std::int32_t blockOffset = 0;
};

// One record of a block: the node table of one net in one list.
struct NetRecord {
  std::uint16_t net = 0;
  std::uint16_t zone = 0;
  std::uint16_t nodeCount = 0;
  std::uint8_t listNumber = 0;
  std::uint8_t listFlags = 0;
  std::int32_t nodeTablePosition = 0;

  bool isPointList() const { return (listFlags & 1) != 0; }
};

// One entry of a node table (node) or point table (point).
struct TableEntry {
  std::uint16_t number = 0;
  std::int32_t position = 0;
};

// The index as the open nodelist holds it.
struct NodelistIndex {
  platform::RandomAccessFile file;
  std::string path;
  NodelistIndexHeader header;
  std::vector<NetIndexEntry> netTable;
};

// The result of a lookup. `found`: an entry was found and its line read;
// `isPoint`: the address was looked up as a point. The texts are the fields
// of the line, underscores as blanks, each cut to its length (40, phone 30);
// `baud` is the seventh field as a number (0 when it is not one, clamped to
// 0..65535); `flags` the rest of the line, cut to 40 characters and then
// its last character (normally the closing comma) removed.
struct NodelistEntry {
  bool found = false;
  bool isPoint = false;
  Text systemName;
  Text location;
  Text sysopName;
  Text phone;
  std::uint16_t baud = 0;
  Text flags;
};

// NodeOnly: the point part of the address is ignored, the node is looked up
// in the nodelists. Exact: a point address is looked up in the point lists,
// a node address in the nodelists.
enum class LookupMode { NodeOnly, Exact };

// The header of an index of `fileSize` bytes from its first bytes (up to
// 64; fewer read as if filled up with zeros). None unless it begins with
// "IDX" 1Ah and its net table position lies inside the file
// (0 <= position < fileSize).
std::optional<NodelistIndexHeader> parseNodelistIndexHeader(std::string_view bytes,
                                                            std::uint64_t fileSize);

// The entries of a net table, a block, a node table or a point table (the
// part after its count) from their bytes; a piece at the end too short for
// an entry is ignored.
std::vector<NetIndexEntry> parseNetTable(std::string_view bytes);
std::vector<NetRecord> parseNetRecords(std::string_view bytes);
std::vector<TableEntry> parseTableEntries(std::string_view bytes);

// The entry of a list line from the bytes read at its position (up to 255):
// the line ends at the first CR. Always found.
NodelistEntry parseNodelistLine(std::string_view bytes);

// Opens the index file at `path` and reads its header and net table into
// `index`. False (with `index` closed) when the file is missing or its
// header is not valid; a net table that does not lie inside the file ends
// the run with exit code 100.
bool openNodelistIndex(std::string_view path, NodelistIndex& index);

// Looks up a bare FTN address ("2:240/5.7") in the open nodelist
// (openNodelist). An empty entry when the nodelist is not open; exit code
// 100 for the read failures above.
NodelistEntry lookupNode(std::string_view address, LookupMode mode);

}  // namespace jubilot
