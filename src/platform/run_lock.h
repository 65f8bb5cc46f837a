// One run at a time: an exclusive lock on a lock file, held by the process
// for the rest of the run. The operating system lets go of it when the
// process ends in any way, so the lock of a dead run never blocks.
#pragma once

#include <string_view>

namespace jubilot::platform {

enum class LockResult {
  Held,    // this run holds the lock now
  Busy,    // another run holds it
  NoPlace  // the lock file can neither be made nor opened (a missing or
           // read-only directory, whose files this run cannot write either)
};

// Takes the lock on the file `path` (made when missing) without waiting. A
// lock this process held before is let go first.
LockResult tryRunLock(std::string_view path);

// Waits for the lock on `path` up to `seconds`, looking again ten times a
// second; Held, Busy when it stayed taken, or NoPlace.
LockResult waitForRunLock(std::string_view path, unsigned seconds);

// Lets go of the lock; nothing when none is held.
void releaseRunLock();

}  // namespace jubilot::platform
