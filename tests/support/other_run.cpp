/*
 * Forks a child that takes an exclusive flock and reports the outcome over one pipe, which start()
 * waits for. A second pipe carries no data: closing its write end tells the child to let go. end()
 * does that, then reaps the child.
 */
#include "tests/support/other_run.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

namespace jubilot::testing {

bool OtherRun::start(const std::string& path, long holdMilliseconds) {
  end();
  int ready[2];
  int release[2];
  if (::pipe(ready) != 0) {
    return false;
  }
  if (::pipe(release) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return false;
  }
  pid_ = ::fork();
  // The child closes its copy of the release pipe's write end, or it would never see end of file
  // there.
  if (pid_ == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    const char result = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'L' : 'B';
    (void)!::write(ready[1], &result, 1);
    if (result == 'L') {
      // Until the parent closes its end of the pipe, or the time is up.
      const int flags = ::fcntl(release[0], F_GETFL);
      ::fcntl(release[0], F_SETFL, flags | O_NONBLOCK);
      struct timespec step {
        0, 10'000'000
      };
      char byte;
      for (long waited = 0; waited < holdMilliseconds; waited += 10) {
        // 0 is end of file; while the parent's end is open, the non-blocking read gives -1.
        if (::read(release[0], &byte, 1) == 0) {
          break;
        }
        ::nanosleep(&step, nullptr);
      }
    }
    ::_exit(result == 'L' ? 0 : 1);
  }
  ::close(ready[1]);
  ::close(release[0]);
  release_ = release[1];
  char result = 0;
  const bool got = ::read(ready[0], &result, 1) == 1 && result == 'L';
  ::close(ready[0]);
  return got;
}

void OtherRun::end() {
  if (release_ >= 0) {
    ::close(release_);
    release_ = -1;
  }
  if (pid_ > 0) {
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}

}  // namespace jubilot::testing
