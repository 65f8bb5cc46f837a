// Test helpers for failures of the disk: a limit on the size of the files
// the test process writes (a write past it fails as on a full disk), and
// the exit code of an action that stops the run.
#pragma once

#include <cstdint>
#include <functional>

namespace jubilot::testing {

// While it lives, no file of this process can grow beyond `bytes`: a write
// past that fails with EFBIG; the signal it would raise is ignored.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  std::uint64_t oldSoft_ = 0;
  std::uint64_t oldHard_ = 0;
  void (*previousHandler_)(int) = nullptr;
};

// Runs the action; gives the exit code of the stop it ends with, or 0 when
// it returns normally.
int stopCode(const std::function<void()>& action);

}  // namespace jubilot::testing
