#include "platform/pickup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/stop.h"

namespace jubilot::platform {

std::optional<Placement> appendToPickupFile(std::string_view path, std::string_view bytes) {
  Placement placement;
  placement.real = resolvePath(path);
  if (!io::existsExactly(placement.real)) {
    return std::nullopt;
  }
  // Not blocking, so that a FIFO in its place fails instead of waiting for
  // a reader.
  const int fd = io::openFile(placement.real, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) {
      return std::nullopt;  // taken away since the look
    }
    writeFailure(path);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    writeFailure(path);
  }
  placement.oldSize = st.st_size;
  if (!io::writeFully(fd, bytes)) {
    io::cutBack(fd, st.st_size);
    ::close(fd);
    writeFailure(path);
  }
  if (::close(fd) != 0) {
    takeBack(placement);
    writeFailure(path);
  }
  return placement;
}

std::optional<Placement> createPickupFile(std::string_view path, std::string_view bytes,
                                          std::string_view workPath) {
  const std::string work = resolvePath(workPath);
  if (io::existsExactly(work) && ::unlink(work.c_str()) != 0 && !io::isMissing(errno)) {
    writeFailure(path);
  }
  const int fd = io::openFile(work, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
  if (fd < 0) {
    writeFailure(path);
  }
  bool ok = io::writeFully(fd, bytes) && ::fdatasync(fd) == 0;
  if (::close(fd) != 0) {
    ok = false;
  }
  if (!ok) {
    ::unlink(work.c_str());
    writeFailure(path);
  }
  Placement placement;
  placement.real = resolvePath(path);
  placement.created = true;
  if (::link(work.c_str(), placement.real.c_str()) != 0) {
    const int error = errno;
    // A file system without hard links: a rename, after a look, does it
    // (the lock keeps other runs out).
    const bool noLinks = error == EPERM || error == ENOTSUP || error == EMLINK;
    if (error == EEXIST || (noLinks && io::existsExactly(placement.real))) {
      ::unlink(work.c_str());
      return std::nullopt;
    }
    if (!noLinks || std::rename(work.c_str(), placement.real.c_str()) != 0) {
      ::unlink(work.c_str());
      writeFailure(path);
    }
    return placement;
  }
  // A work name left behind is removed by the next run.
  ::unlink(work.c_str());
  return placement;
}

void takeBack(const Placement& placement) {
  if (placement.created) {
    ::unlink(placement.real.c_str());
    return;
  }
  const int fd = io::openFile(placement.real, O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd >= 0) {
    io::cutBack(fd, static_cast<off_t>(placement.oldSize));
    ::close(fd);
  }
}

}  // namespace jubilot::platform
