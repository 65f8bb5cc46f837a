// Files that another program takes up: CrossPoint's AUTOEXEC directory.
//
// CrossPoint takes a file there as soon as it sees it, so a file appears
// whole or not at all: a new one is written under a work name that
// CrossPoint does not take, flushed to the disk where asked, and then
// linked into its name; an append to an existing file is one write, taken back when it
// fails. Nothing is written through a symbolic link or into anything but
// a regular file. The caller holds the run lock, so the work name is its
// own. A failure stops the run with exit code 101 and "Fehler:
// Schreibfehler bei " + the path as the caller gave it, and leaves neither
// a new file nor the work file behind.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jubilot::platform {

// What a placement did, so that it can be taken back.
struct Placement {
  std::string real;  // the file as found or made on the disk
  bool created = false;
  long long oldSize = 0;  // of a file appended to
};

// Appends to files that already exist, each kept open for the next append
// to it while its name still names the same regular file (CrossPoint may
// take a file away between two appends: the next one then goes to the file
// that the name names now, or to a new one). Closed by close() or, quietly,
// by the destructor.
class PickupAppends {
 public:
  PickupAppends() = default;
  ~PickupAppends();
  PickupAppends(const PickupAppends&) = delete;
  PickupAppends& operator=(const PickupAppends&) = delete;

  // Appends the bytes to the existing file `path` (any letter case) in one
  // piece; nullopt, with nothing written, when there is none. An entry that
  // is a symbolic link, or anything but a regular file, is a write failure.
  std::optional<Placement> append(std::string_view path, std::string_view bytes);
  // Closes every file; stops with 101 when a close fails.
  void close();

 private:
  struct OpenFile {
    std::string path;
    std::string real;
    int fd = -1;
    unsigned long long device = 0;
    unsigned long long inode = 0;
  };
  // Opens the file at `path` and keeps it; nullptr when there is none.
  OpenFile* open(std::string_view path);
  void forget(std::size_t index);

  std::vector<OpenFile> files_;
};

// Whether a new file reaches the disk before it gets its name (Flushed) or
// may still lie in the system's cache then (Cached). Each flush waits for
// the disk, so only a file that the taker would keep for good when a power
// cut leaves it empty (a plain message) is flushed; one it passes over when
// empty (a ZConnect buffer) is not.
enum class Durability { Flushed, Cached };

// Makes the new file `path` with the bytes, through `workPath` (a leftover
// there is replaced); nullopt, with nothing left behind, when the name is
// taken (in any letter case, by anything, a dangling link included).
std::optional<Placement> createPickupFile(std::string_view path, std::string_view bytes,
                                          std::string_view workPath, Durability durability);

// Undoes a placement as far as it can, quietly: a created file is
// removed, an append cut back.
void takeBack(const Placement& placement);

}  // namespace jubilot::platform
