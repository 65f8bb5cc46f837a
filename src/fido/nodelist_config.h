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
// ends the run except openNodelistOrStop (exit code 17) and read failures
// (exit code 100: a file that cannot be read, a net table outside the
// index).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fido/nodelist_index.h"
#include "support/text.h"

namespace jubilot {

inline constexpr std::size_t MAX_NODELISTS = 100;

// One list of the configuration.
struct NodelistConfigEntry {
  Text listFile;             // file name inside FIDO, at most 12 characters, maybe with "###"
  std::uint16_t number = 0;  // 0..999, replaces "###"
  std::uint8_t format = 0;   // 1..5 for a kept entry
};

// The opened nodelist. `directory` is the CrossPoint directory ending in
// "/"; `lists[i]` is list number i + 1; `index` holds the open index file
// with its header and net table (fido/nodelist_index.h).
struct NodelistState {
  bool open = false;
  std::string directory;
  std::vector<NodelistConfigEntry> lists;
  NodelistIndex index;
};

extern NodelistState nodelist;

// The kept lists of the configuration lines, in order, at most
// MAX_NODELISTS.
std::vector<NodelistConfigEntry> parseNodelistConfig(const std::vector<Text>& lines);

// Reads xpPath + "FIDO/nodelst.cfg" into `nodelist` and opens xpPath +
// "FIDO/nodelist.idx" with its header and net table (an open nodelist is
// closed first). True when the configuration could be read and the index
// exists with a valid header; otherwise false with `nodelist` closed and
// empty. A net table that does not lie inside the index ends the run with
// exit code 100.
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

// The nodelist open for one check: opens it with openNodelistOrStop and
// closes it again when it goes out of scope, also when the run stops in
// between.
class OpenedNodelist {
 public:
  explicit OpenedNodelist(std::string_view xpPath) { openNodelistOrStop(xpPath); }
  ~OpenedNodelist() { closeNodelist(); }
  OpenedNodelist(const OpenedNodelist&) = delete;
  OpenedNodelist& operator=(const OpenedNodelist&) = delete;
};

}  // namespace jubilot
