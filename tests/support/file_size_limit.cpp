/*
 * Lowers the soft file size limit for an object's lifetime, and turns a thrown
 * platform::RunStopped into its exit code.
 */
#include "tests/support/file_size_limit.h"

#include <sys/resource.h>

#include <csignal>

#include "platform/stop.h"

namespace jubilot::testing {

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  oldSoft_ = old.rlim_cur;
  oldHard_ = old.rlim_max;
  // By default SIGXFSZ ends the process, so it is ignored before the limit drops; the destructor
  // restores them in the opposite order.
  previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old;
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit old{};
  old.rlim_cur = oldSoft_;
  old.rlim_max = oldHard_;
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previousHandler_);
}

int stopCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::RunStopped& stopped) {
    return stopped.exitCode;
  }
  return 0;
}

}  // namespace jubilot::testing
