#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace jubilot::platform {
namespace {

int lockFd = -1;

// The lock file, open; -1 when it can neither be made nor opened.
int openLockFile(std::string_view path) {
  const std::string real = resolvePath(path);
  int fd = io::openFile(real, O_RDWR | O_CREAT);
  if (fd < 0) {
    // A lock file that is there can be locked through a read-only open.
    fd = io::openFile(real, O_RDONLY);
  }
  return fd;
}

}  // namespace

LockResult tryRunLock(std::string_view path) {
  releaseRunLock();
  const int fd = openLockFile(path);
  if (fd < 0) {
    return LockResult::NoPlace;
  }
  int done;
  do {
    done = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (done != 0 && errno == EINTR);
  if (done != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? LockResult::Busy : LockResult::NoPlace;
  }
  lockFd = fd;
  return LockResult::Held;
}

LockResult waitForRunLock(std::string_view path, unsigned seconds) {
  // Counted in tries rather than read from the clock, which a test may
  // hold still.
  for (unsigned tries = seconds * 10;; --tries) {
    const LockResult result = tryRunLock(path);
    if (result != LockResult::Busy || tries == 0) {
      return result;
    }
    struct timespec pause {0, 100'000'000};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
  }
}

void releaseRunLock() {
  if (lockFd >= 0) {
    ::close(lockFd);
    lockFd = -1;
  }
}

}  // namespace jubilot::platform
