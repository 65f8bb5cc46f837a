#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/paths.h"
#include "platform/stop.h"

namespace jubilot::platform::io {

bool existsExactly(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool isMissing(int error) {
  return error == ENOENT || error == ENOTDIR;
}

int openFile(const std::string& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool writeFully(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads straight into `bytes`, which is made as large as the file says it
// is (and one more byte, so that the end shows without growing); a file
// that grows meanwhile is read on to its end all the same.
void readAll(int fd, std::string_view path, std::string& bytes) {
  bytes.clear();
  std::size_t expected = 65536;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    expected = static_cast<std::size_t>(st.st_size) + 1;
  }
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      try {
        bytes.resize(used == 0 ? expected : used * 2);
      } catch (...) {
        ::close(fd);  // out of memory: the caller's stop must not leak the file
        throw;
      }
    }
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n > 0) {
      used += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    const bool failed = n < 0;
    ::close(fd);
    bytes.resize(used);
    if (failed) {
      readFailure(path);
    }
    return;
  }
}

std::optional<int> openForReading(std::string_view path) {
  const int fd = openFile(resolvePath(path), O_RDONLY);
  if (fd < 0) {
    if (isMissing(errno)) {
      return std::nullopt;
    }
    readFailure(path);
  }
  return fd;
}

void cutBack(int fd, off_t size) {
  while (::ftruncate(fd, size) != 0 && errno == EINTR) {
  }
}

}  // namespace jubilot::platform::io
