#include "platform/replacing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/stop.h"

namespace jubilot::platform {
namespace {

// Writes the bytes to a new file at `real` with the permission bits `mode`
// and flushes them to the disk; false (with the partial file removed) on
// any failure.
bool writeDurably(const std::string& real, std::string_view bytes, std::optional<mode_t> mode) {
  const int fd = io::openFile(real, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
  if (fd < 0) {
    return false;
  }
  bool ok = io::writeFully(fd, bytes);
  if (ok && mode && ::fchmod(fd, *mode) != 0) {
    ok = false;
  }
  if (ok && ::fsync(fd) != 0) {
    ok = false;
  }
  if (::close(fd) != 0) {
    ok = false;
  }
  if (!ok) {
    ::unlink(real.c_str());
  }
  return ok;
}

// Makes `to` a second name of the file `from` or, where the file system
// has no hard links or `to` lies on another one, a durable copy of it.
bool keepBackup(const std::string& from, const std::string& to, mode_t mode) {
  if (::link(from.c_str(), to.c_str()) == 0) {
    return true;
  }
  if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP) {
    return false;
  }
  const int fd = io::openFile(from, O_RDONLY);
  if (fd < 0) {
    return false;
  }
  std::string bytes;
  io::readAll(fd, from, bytes);
  return writeDurably(to, bytes, mode);
}

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Replaces the file at `path` through `workPath`, keeping the old file as
// `backupPath` when there is one; a failure with the work file is reported
// under `workName`.
void replaceThroughWorkFile(std::string_view path, std::string_view bytes,
                            std::string_view workPath, const std::string_view* backupPath,
                            std::string_view workName) {
  std::string target = resolvePath(path);
  std::string work = resolvePath(workPath);
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* followed = ::realpath(target.c_str(), nullptr);
    if (followed == nullptr) {
      writeFailure(path);
    }
    target = followed;
    std::free(followed);
    // Beside the target, so that the rename stays on its file system.
    if (directoryOf(target) != directoryOf(work)) {
      work = directoryOf(target) + nameOf(work);
    }
  }
  std::optional<mode_t> mode;
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      writeFailure(path);  // a directory, say: nothing to replace it with
    }
    mode = st.st_mode & 07777;
  }
  if (!writeDurably(work, bytes, mode)) {
    writeFailure(workName);
  }
  if (backupPath != nullptr) {
    const std::string backup = resolvePath(*backupPath);
    if (::unlink(backup.c_str()) != 0 && !io::isMissing(errno)) {
      ::unlink(work.c_str());
      writeFailure(*backupPath);
    }
    if (mode && !keepBackup(target, backup, *mode)) {
      ::unlink(work.c_str());
      writeFailure(*backupPath);
    }
  }
  if (std::rename(work.c_str(), target.c_str()) != 0) {
    ::unlink(work.c_str());
    writeFailure(path);
  }
}

}  // namespace

void replaceFile(std::string_view path, std::string_view bytes, std::string_view workPath,
                 std::string_view backupPath) {
  replaceThroughWorkFile(path, bytes, workPath, &backupPath, workPath);
}

void writeWholeFile(std::string_view path, std::string_view bytes, std::string_view workPath) {
  replaceThroughWorkFile(path, bytes, workPath, nullptr, path);
}

}  // namespace jubilot::platform
