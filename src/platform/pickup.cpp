#include "platform/pickup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/stop.h"

namespace jubilot::platform {

PickupAppends::~PickupAppends() {
  for (const OpenFile& file : files_) {
    ::close(file.fd);
  }
}

void PickupAppends::forget(std::size_t index) {
  ::close(files_[index].fd);
  files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(index));
}

PickupAppends::OpenFile* PickupAppends::open(std::string_view path) {
  OpenFile file;
  file.path = std::string(path);
  file.real = resolvePath(path);
  if (!io::existsExactly(file.real)) {
    return nullptr;
  }
  // Not blocking, so that a FIFO in its place fails instead of waiting for
  // a reader; not through a link.
  file.fd = io::openFile(file.real, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK);
  if (file.fd < 0) {
    if (errno == ENOENT) {
      return nullptr;  // taken away since the look
    }
    writeFailure(path);
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(file.fd);
    writeFailure(path);
  }
  file.device = st.st_dev;
  file.inode = st.st_ino;
  files_.push_back(std::move(file));
  return &files_.back();
}

std::optional<Placement> PickupAppends::append(std::string_view path, std::string_view bytes) {
  OpenFile* file = nullptr;
  struct stat st {};
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].path != path) {
      continue;
    }
    if (::lstat(files_[i].real.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_dev == files_[i].device && st.st_ino == files_[i].inode) {
      file = &files_[i];
    } else {
      forget(i);
    }
    break;
  }
  if (file == nullptr) {
    file = open(path);
    if (file == nullptr) {
      return std::nullopt;
    }
    if (::fstat(file->fd, &st) != 0) {
      writeFailure(path);
    }
  }
  Placement placement;
  placement.real = file->real;
  placement.oldSize = st.st_size;
  if (!io::writeFully(file->fd, bytes)) {
    io::cutBack(file->fd, st.st_size);
    writeFailure(path);
  }
  return placement;
}

void PickupAppends::close() {
  bool ok = true;
  std::string failed;
  for (const OpenFile& file : files_) {
    if (::close(file.fd) != 0 && ok) {
      ok = false;
      failed = file.path;
    }
  }
  files_.clear();
  if (!ok) {
    writeFailure(failed);
  }
}

std::optional<Placement> createPickupFile(std::string_view path, std::string_view bytes,
                                          std::string_view workPath, Durability durability) {
  Placement placement;
  // Resolved before the work file changes the directory.
  placement.real = resolvePath(path);
  placement.created = true;
  const std::string work = resolvePath(workPath);
  if (io::existsExactly(work) && ::unlink(work.c_str()) != 0 && !io::isMissing(errno)) {
    writeFailure(path);
  }
  const int fd = io::openFile(work, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
  if (fd < 0) {
    writeFailure(path);
  }
  bool ok = io::writeFully(fd, bytes) &&
            (durability != Durability::Flushed || ::fdatasync(fd) == 0);
  if (::close(fd) != 0) {
    ok = false;
  }
  if (!ok) {
    ::unlink(work.c_str());
    writeFailure(path);
  }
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
    noteNewEntry(placement.real);
    return placement;
  }
  // A work name left behind is removed by the next run. Noted after the
  // work name is gone, so that the directory's change time kept is the one
  // of both changes.
  ::unlink(work.c_str());
  noteNewEntry(placement.real);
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
