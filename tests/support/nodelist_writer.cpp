/*
 * Builds a nodelist index, its configuration and its list files as byte strings and writes them to
 * disk. The add methods append lines to a list and keep an entry with each line's byte offset;
 * indexBytes turns those entries into node and point tables, then the net table, then the net
 * records in blocks. Each part stores positions of parts written before it, except for the header,
 * which is reserved first and filled in last. A list must be added before its nodes or points,
 * since they refer to it by number.
 */
#include "tests/support/nodelist_writer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace jubilot::testing {

std::string u16le(std::uint16_t value) {
  std::string bytes(2, '\0');
  putU16(bytes, 0, value);
  return bytes;
}

std::string s32le(std::int32_t value) {
  std::string bytes(4, '\0');
  putS32(bytes, 0, value);
  return bytes;
}

// Needs `bytes` to reach at least to at + 2, as nothing here grows it. The low byte goes first:
// 0x1234 is stored as 34 12.
void putU16(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

void putS32(std::string& bytes, std::size_t at, std::int32_t value) {
  // Shifting the unsigned form gives the two's complement bytes for negative values, so a position
  // of -1 is stored as FF FF FF FF.
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<char>(bits >> (8 * i) & 0xFF);
  }
}

std::string indexHeaderBytes(std::int32_t netTablePosition, std::uint16_t netTableCount,
                             std::int32_t blockBase, std::size_t size) {
  std::string bytes(64, '\0');
  bytes.replace(0, 4, std::string("IDX\x1A", 4));
  putS32(bytes, 4, netTablePosition);
  putU16(bytes, 8, netTableCount);
  // This field follows the two-byte count at 8 directly, so it starts at 10 without alignment
  // padding.
  putS32(bytes, 10, blockBase);
  bytes.resize(size, '\0');
  return bytes;
}

std::string netIndexEntryBytes(std::uint16_t zone, std::uint16_t net, std::uint16_t recordCount,
                               std::int32_t blockOffset) {
  // The net is stored before the zone, the reverse of the parameter order. The entry takes 2 + 2 +
  // 2 + 4 = 10 bytes, a size indexBytes relies on for blockBase.
  return u16le(net) + u16le(zone) + u16le(recordCount) + s32le(blockOffset);
}

std::string netRecordBytes(std::uint16_t zone, std::uint16_t net, std::uint16_t nodeCount,
                           std::uint8_t listNumber, bool pointList,
                           std::int32_t nodeTablePosition) {
  // Also net before zone. The record takes 2 + 2 + 2 + 1 + 1 + 4 = 12 bytes, the step by which
  // indexBytes computes block offsets.
  return u16le(net) + u16le(zone) + u16le(nodeCount) + static_cast<char>(listNumber) +
         static_cast<char>(pointList ? 1 : 0) + s32le(nodeTablePosition);
}

std::string tableEntryBytes(std::uint16_t number, std::int32_t position) {
  return u16le(number) + s32le(position);
}

bool writeSparseFile(const std::string& path, std::uint64_t size,
                     const std::vector<std::pair<std::uint64_t, std::string>>& pieces) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& [offset, bytes] : pieces) {
      // Seeking past the current end leaves a gap that reads as zeros.
      out.seekp(static_cast<std::streamoff>(offset));
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    if (!out) {
      return false;
    }
  }
  // The inner block has closed the stream, so its buffered bytes are out before the size is set.
  // Resizing extends the file with zeros or cuts off what lies beyond `size`.
  std::error_code error;
  std::filesystem::resize_file(path, size, error);
  return !error;
}

int NodelistWriter::addList(const std::string& fileName, bool pointList) {
  lists_.push_back(List{fileName, pointList, {}, {}});
  return static_cast<int>(lists_.size());
}

void NodelistWriter::add(int list, Entry entry, const std::string& line) {
  // List numbers start at 1. A number that addList did not give out, 0 included, makes at() throw
  // std::out_of_range.
  List& target = lists_.at(static_cast<std::size_t>(list - 1));
  // On the way in the position is only a flag: 0 asks for a line, -1 for none. The real offset is
  // the list's size before the line is appended; after a first line "abc" with its CR LF, the next
  // one lies at 5.
  if (entry.position >= 0) {
    entry.position = static_cast<std::int32_t>(target.bytes.size());
    target.bytes += line + "\r\n";
  }
  target.entries.push_back(entry);
}

void NodelistWriter::addNode(int list, std::uint16_t zone, std::uint16_t net, std::uint16_t node,
                             const std::string& fields, bool raw) {
  add(list, {zone, net, node, 0, 0}, raw ? fields : "," + std::to_string(node) + "," + fields);
}

void NodelistWriter::addPoint(int list, std::uint16_t zone, std::uint16_t net, std::uint16_t node,
                              std::uint16_t point, const std::string& fields, bool raw) {
  add(list, {zone, net, node, point, 0},
      raw ? fields : "Point," + std::to_string(point) + "," + fields);
}

void NodelistWriter::addNodeWithoutLine(int list, std::uint16_t zone, std::uint16_t net,
                                        std::uint16_t node) {
  add(list, {zone, net, node, 0, -1}, "");
}

std::string NodelistWriter::configText() const {
  std::string text;
  for (const List& list : lists_) {
    text += "ListFile=" + list.fileName +
            "\r\nNumber=0\r\nDoDiff=N\r\nFormat=" + (list.pointList ? "3" : "1") + "\r\n\r\n";
  }
  return text;
}

std::string NodelistWriter::listBytes(int list) const {
  // The closing 0x1A is added to the result only, so lines added later still get the right
  // offsets.
  return lists_.at(static_cast<std::size_t>(list - 1)).bytes + "\x1A";
}

std::string NodelistWriter::indexBytes(IndexLayout* layout) const {
  struct Record {
    std::uint16_t zone;
    std::uint16_t net;
    int list;
    bool pointList;
    std::uint16_t nodeCount;
    std::size_t nodeTable;
  };
  // Reserves the 64 header bytes, so that each out.size() taken below is already a final file
  // offset.
  std::string out = indexHeaderBytes(0, 0, 0);
  std::vector<Record> records;
  for (std::size_t li = 0; li < lists_.size(); ++li) {
    const List& list = lists_[li];
    // zone, net -> node -> the entries of that node (points, or the node)
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::map<std::uint16_t, std::vector<Entry>>>
        nets;
    for (const Entry& entry : list.entries) {
      nets[{entry.zone, entry.net}][entry.node].push_back(entry);
    }
    for (auto& [zoneNet, nodes] : nets) {
      // The node table is collected apart from `out`, because the point tables of the same net are
      // appended there meanwhile and would otherwise split it.
      std::string table;
      for (auto& [node, entries] : nodes) {
        if (list.pointList) {
          std::sort(entries.begin(), entries.end(),
                    [](const Entry& a, const Entry& b) { return a.point < b.point; });
          const auto pointTable = static_cast<std::int32_t>(out.size());
          out += u16le(static_cast<std::uint16_t>(entries.size()));
          for (const Entry& entry : entries) {
            out += tableEntryBytes(entry.point, entry.position);
          }
          table += tableEntryBytes(node, pointTable);
        } else {
          // When a node was added twice, the index leads to the line added first.
          table += tableEntryBytes(node, entries.front().position);
        }
      }
      // out.size() is read before the table is appended and so gives the table's start.
      records.push_back({zoneNet.first, zoneNet.second, static_cast<int>(li + 1), list.pointList,
                         static_cast<std::uint16_t>(nodes.size()), out.size()});
      out += table;
    }
  }
  // A list has at most one record per zone and net, so the list number settles every tie.
  std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
    if (std::tie(a.zone, a.net) != std::tie(b.zone, b.net)) {
      return std::tie(a.zone, a.net) < std::tie(b.zone, b.net);
    }
    return reverseListOrder_ ? a.list > b.list : a.list < b.list;
  });

  // Blocks of whole nets, at most recordsPerBlock_ records unless one net
  // alone has more.
  std::vector<std::pair<std::size_t, std::size_t>> blocks;  // first record, count
  for (std::size_t i = 0; i < records.size();) {
    std::size_t end = i;
    while (end < records.size() && records[end].zone == records[i].zone &&
           records[end].net == records[i].net) {
      ++end;
    }
    const std::size_t netRecords = end - i;
    // With a limit of 200 and nets of 150, 40 and 20 records, the first two share a block of 190;
    // the third would make 210 and opens a new one.
    if (blocks.empty() || blocks.back().second + netRecords > recordsPerBlock_) {
      blocks.push_back({i, 0});
    }
    blocks.back().second += netRecords;
    i = end;
  }

  const std::size_t netTable = records.empty() ? 0 : out.size();
  if (layout != nullptr) {
    *layout = IndexLayout();
    layout->netTablePosition = netTable;
    // The blocks begin right after the net table: with the table at 1000 and 3 blocks, blockBase
    // is 1030.
    layout->blockBase = out.size() + blocks.size() * 10;
  }
  for (const auto& [first, count] : blocks) {
    if (layout != nullptr) {
      layout->netEntries.push_back(out.size());
    }
    // Block offsets count from blockBase, not from the start of the file: a block whose first
    // record is number 5, counted from 0, gets 60.
    out += netIndexEntryBytes(records[first].zone, records[first].net,
                              static_cast<std::uint16_t>(count),
                              static_cast<std::int32_t>(first * 12));
  }
  const std::size_t blockBase = out.size();
  for (const Record& record : records) {
    if (layout != nullptr) {
      layout->records.push_back(
          {out.size(), record.zone, record.net, record.list, record.nodeTable});
    }
    out += netRecordBytes(record.zone, record.net, record.nodeCount,
                          static_cast<std::uint8_t>(record.list), record.pointList,
                          static_cast<std::int32_t>(record.nodeTable));
  }
  const std::string header = indexHeaderBytes(static_cast<std::int32_t>(netTable),
                                              static_cast<std::uint16_t>(blocks.size()),
                                              static_cast<std::int32_t>(blockBase));
  // The new header is as long as the reserved one, so no stored position shifts.
  out.replace(0, header.size(), header);
  return out;
}

void NodelistWriter::writeTo(const std::string& xpDir) const {
  const std::filesystem::path fido = std::filesystem::path(xpDir) / "FIDO";
  std::filesystem::create_directories(fido);
  const auto write = [](const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      throw std::runtime_error("cannot write " + path.string());
    }
  };
  write(fido / "nodelst.cfg", configText());
  for (std::size_t li = 0; li < lists_.size(); ++li) {
    write(fido / lists_[li].fileName, listBytes(static_cast<int>(li + 1)));
  }
  write(fido / "nodelist.idx", indexBytes());
}

}  // namespace jubilot::testing
