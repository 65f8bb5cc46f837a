// Appends held back while the generation runs, so that each mail file and
// the log are written in one piece per batch instead of being opened,
// written and closed again for every mail.
//
// While a HeldAppends lives, appendMailBytes and appendLogBytes keep what
// they are given in memory, in the order given; at other times they append
// at once with platform::appendFileBytes. writeHeldAppends writes what is
// held: the mail files first, then the log, all of it or nothing
// (platform::appendAllOrNothing). When that fails (a full disk, a
// read-only directory, a directory in place of a file), nothing of it
// stays, and the appends are done again one by one in the order they were
// made, as they would have been without holding: the first that fails
// stops the run with exit code 101 and "Fehler: Schreibfehler bei " +
// path, leaves its file as it was, and nothing after it is written. So the
// files end byte for byte as after a run that wrote each append at once,
// and as a log line is held after its mail, no mail is logged that is not
// in its file, even when the run is killed half-way.
//
// The order of writes shows only on the disk, so a caller must write what
// is held before anything that shows it otherwise: a console message or
// question, anything that may stop the run, and any other write to these
// files. A batch that grows past HELD_BYTES_LIMIT is written at once.
#pragma once

#include <cstddef>
#include <string_view>

namespace jubilot {

inline constexpr std::size_t HELD_BYTES_LIMIT = std::size_t{4} << 20;

// Holds appends from its construction to its destruction. What is still
// held at the end (the run stopped before writing it) is dropped, unwritten.
// Scopes do not nest.
class HeldAppends {
 public:
  HeldAppends();
  ~HeldAppends();
  HeldAppends(const HeldAppends&) = delete;
  HeldAppends& operator=(const HeldAppends&) = delete;
};

// Appends `bytes` to the mail file `path` (created when missing), or holds
// them. Written at once, a failure stops the run with exit code 101.
void appendMailBytes(std::string_view path, std::string_view bytes);

// The same for the log; held log bytes are written after the held mails.
void appendLogBytes(std::string_view path, std::string_view bytes);

// Writes what is held, as above; does nothing when nothing is held. Stops
// with exit code 101 at the first append that fails.
void writeHeldAppends();

}  // namespace jubilot
