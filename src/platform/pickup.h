// Files that another program takes up: CrossPoint's AUTOEXEC directory.
//
// CrossPoint takes a file there as soon as it sees it, so a file appears
// whole or not at all: a new one is written under a work name that
// CrossPoint does not take, flushed to the disk and then linked into its
// name; an append to an existing file is one write, taken back when it
// fails. Nothing is written through a symbolic link or into anything but
// a regular file. The caller holds the run lock, so the work name is its
// own. A failure stops the run with exit code 101 and "Fehler:
// Schreibfehler bei " + the path as the caller gave it, and leaves neither
// a new file nor the work file behind.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jubilot::platform {

// What a placement did, so that it can be taken back.
struct Placement {
  std::string real;  // the file as found or made on the disk
  bool created = false;
  long long oldSize = 0;  // of a file appended to
};

// Appends the bytes to the existing file `path` (any letter case); nullopt,
// with nothing written, when there is none. An entry that is a symbolic
// link, or anything but a regular file, is a write failure.
std::optional<Placement> appendToPickupFile(std::string_view path, std::string_view bytes);

// Makes the new file `path` with the bytes, through `workPath` (a leftover
// there is replaced); nullopt, with nothing left behind, when the name is
// taken (in any letter case, by anything, a dangling link included).
std::optional<Placement> createPickupFile(std::string_view path, std::string_view bytes,
                                          std::string_view workPath);

// Undoes a placement as far as it can, quietly: a created file is
// removed, an append cut back.
void takeBack(const Placement& placement);

}  // namespace jubilot::platform
