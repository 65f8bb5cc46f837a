// CrossPoint's nodelist configuration FIDO/nodelst.cfg and the opened
// nodelist (configuration plus index) that the FidoNet check works with.
//
// nodelst.cfg is a sequence of blocks, one per list; a block ends at an
// empty line, at a line whose value is empty ("key=") or at the end of the
// file. A line is key "=" value: the key is the text before the first "=",
// A-Z lower-cased, cut to 20 characters and not trimmed ("listfile =" is
// no key); the value is the rest, untouched. Lines without "=" and unknown
// keys are skipped; a key given twice in a block takes the later value.
// Only blocks whose format is 1..5 become lists; they are numbered from 1
// in file order, and the index refers to lists by that number. At most
// MAX_NODELISTS lists are kept; further blocks are read and ignored.
//
// The nodelist is held in the one global `nodelist` from openNodelist to
// closeNodelist; both files are CrossPoint's and only read. Nothing here
// ends the run except openNodelistOrStop (exit code 17) and read errors of
// the platform layer (exit code 100).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace jubilot {

inline constexpr std::size_t MAX_NODELISTS = 100;

// One list of the configuration.
struct NodelistConfigEntry {
  Text listFile;             // file name inside FIDO, at most 12 characters, maybe with "###"
  std::uint16_t number = 0;  // 0..999, replaces "###"
  std::uint8_t format = 0;   // 1..5 for a kept entry
};

// The fields of the index header (its first 64 bytes) that a lookup uses.
struct NodelistIndexHeader {
  std::int32_t netTablePosition = 0;
  std::uint16_t netTableCount = 0;
  std::int32_t blockBase = 0;
};

// The opened nodelist. `directory` is the CrossPoint directory ending in
// "/"; `lists[i]` is list number i + 1; `indexBytes` is the whole index
// file, whose header is `index`.
struct NodelistState {
  bool open = false;
  std::string directory;
  std::vector<NodelistConfigEntry> lists;
  std::string indexBytes;
  NodelistIndexHeader index;
};

extern NodelistState nodelist;

// The kept lists of the configuration lines, in order, at most
// MAX_NODELISTS.
std::vector<NodelistConfigEntry> parseNodelistConfig(const std::vector<Text>& lines);

// The header of an index file content: it must begin with "IDX" and 1Ah and
// its net table position must lie inside the file (0 <= position < size).
// A content shorter than 64 bytes reads as if filled up with zero bytes.
// None when the header is not valid.
std::optional<NodelistIndexHeader> parseNodelistIndexHeader(std::string_view bytes);

// Reads xpPath + "FIDO/nodelst.cfg" and xpPath + "FIDO/nodelist.idx" into
// `nodelist` (an open nodelist is closed first). True when the
// configuration could be read and the index exists with a valid header;
// otherwise false with `nodelist` closed and empty.
bool openNodelist(std::string_view xpPath);

// Frees the nodelist and marks it closed; does nothing when it is closed.
void closeNodelist();

// The file name of list number n (1..count): its listFile with the first
// "###" replaced by the list's number as three digits ("NODELIST.###" and
// 45 give "NODELIST.045"). An empty text for any other n.
Text nodelistFileName(int n);

// openNodelist for the users of the nodelist; when it fails, ends the run
// with exit code 17 and "Fehler: Nodelistenindex nicht gefunden".
void openNodelistOrStop(std::string_view xpPath);

}  // namespace jubilot
