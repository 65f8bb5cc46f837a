// Another run of the program that holds the run lock, as a child process,
// for tests of the lock (platform/run_lock.h) and of the run that takes it.
#pragma once

#include <sys/types.h>

#include <string>

namespace jubilot::testing {

// A child process that takes the lock on `path` itself (its own open file,
// so the lock is its own, as another run's would be) and keeps it until it
// is told to let go or the time is up. The child makes nothing but plain
// system calls, so that it may run in a forked test process. A lock this
// process holds when the child starts is shared with the child until it
// ends: let go of it first where that matters.
class OtherRun {
 public:
  OtherRun() = default;
  OtherRun(const OtherRun&) = delete;
  OtherRun& operator=(const OtherRun&) = delete;
  // Lets the child go and waits for its end.
  ~OtherRun() { end(); }

  // Starts the child and waits until it holds the lock; false when it could
  // not get it (the lock was busy; the child has ended then).
  bool start(const std::string& path, long holdMilliseconds = 60'000);
  // Lets the child go and waits for its end; nothing when none runs.
  void end();

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

}  // namespace jubilot::testing
