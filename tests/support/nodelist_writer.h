// A writer of nodelist indexes and list files for tests, in the layout that
// the program reads (fido/nodelist_index.h): the configuration
// FIDO/nodelst.cfg, the lists with their lines, and FIDO/nodelist.idx with
// header, node and point tables, net table and blocks.
//
// NodelistWriter builds a consistent set from the systems added to it. The
// free functions below give the raw pieces, for tests that build hostile
// indexes byte by byte or patch a built one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace jubilot::testing {

// Little-endian numbers as bytes.
std::string u16le(std::uint16_t value);
std::string s32le(std::int32_t value);
// Overwrites bytes at `at` with `value` (2 or 4 bytes).
void putU16(std::string& bytes, std::size_t at, std::uint16_t value);
void putS32(std::string& bytes, std::size_t at, std::int32_t value);

// The 64 header bytes, cut or filled up with zeros to `size`.
std::string indexHeaderBytes(std::int32_t netTablePosition, std::uint16_t netTableCount,
                             std::int32_t blockBase, std::size_t size = 64);
std::string netIndexEntryBytes(std::uint16_t zone, std::uint16_t net, std::uint16_t recordCount,
                               std::int32_t blockOffset);
std::string netRecordBytes(std::uint16_t zone, std::uint16_t net, std::uint16_t nodeCount,
                           std::uint8_t listNumber, bool pointList, std::int32_t nodeTablePosition);
std::string tableEntryBytes(std::uint16_t number, std::int32_t position);

// Writes a file of `size` bytes that holds each piece's bytes at its
// offset and zeros elsewhere, without taking their room on the disk. False
// when the file system cannot hold it.
bool writeSparseFile(const std::string& path, std::uint64_t size,
                     const std::vector<std::pair<std::uint64_t, std::string>>& pieces);

// Where the parts of a built index lie.
struct IndexLayout {
  std::size_t netTablePosition = 0;
  std::size_t blockBase = 0;
  // Per record in index order: its offset in the file, its zone, net and
  // list number, and its node table position.
  struct Record {
    std::size_t offset;
    std::uint16_t zone;
    std::uint16_t net;
    int list;
    std::size_t nodeTable;
  };
  std::vector<Record> records;
  // Per block: the offset of its net table entry.
  std::vector<std::size_t> netEntries;
};

class NodelistWriter {
 public:
  // Adds a list and gives its number (1, 2, ... in the order of adding).
  // `fileName` is the name in FIDO (and the listfile of nodelst.cfg);
  // format 1 for a nodelist, 3 or 4 for a point list.
  int addList(const std::string& fileName, bool pointList);

  // Adds a line to the list; for a nodelist the line of zone:net/node, for
  // a point list the line of zone:net/node.point. The line is written with
  // CR LF; its position goes into the index. `raw` false puts
  // ",node," / ",point," in front of `fields`; true writes `fields` as the
  // whole line.
  void addNode(int list, std::uint16_t zone, std::uint16_t net, std::uint16_t node,
               const std::string& fields, bool raw = false);
  void addPoint(int list, std::uint16_t zone, std::uint16_t net, std::uint16_t node,
                std::uint16_t point, const std::string& fields, bool raw = false);
  // A node or point in the index whose position is -1 (listed without a line).
  void addNodeWithoutLine(int list, std::uint16_t zone, std::uint16_t net, std::uint16_t node);

  // How the index is cut into blocks (at most this many records; a net is
  // never split) and whether the records of one net are written in
  // reverse list order (as CrossPoint's own writer may leave them).
  void setRecordsPerBlock(std::size_t records) { recordsPerBlock_ = records; }
  void setReverseListOrder(bool reverse) { reverseListOrder_ = reverse; }

  std::string configText() const;
  std::string listBytes(int list) const;
  std::string indexBytes(IndexLayout* layout = nullptr) const;

  // Writes FIDO/nodelst.cfg, every list and FIDO/nodelist.idx below
  // `xpDir` (ending in "/"), creating FIDO.
  void writeTo(const std::string& xpDir) const;

 private:
  struct Entry {
    std::uint16_t zone;
    std::uint16_t net;
    std::uint16_t node;
    std::uint16_t point;
    std::int32_t position;
  };
  struct List {
    std::string fileName;
    bool pointList;
    std::string bytes;
    std::vector<Entry> entries;
  };
  void add(int list, Entry entry, const std::string& line);

  std::vector<List> lists_;
  std::size_t recordsPerBlock_ = 200;
  bool reverseListOrder_ = false;
};

}  // namespace jubilot::testing
