/*
 * Serves byte ranges from one of two sources: a string held in memory or a file descriptor. open()
 * lets go of what was held, tries memory before the disk and records the size; read() then follows
 * whichever source is set. The string is borrowed, so close() just drops the pointer, while the
 * descriptor is owned and closed.
 */
#include "platform/random_access_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>

#include "platform/file_io.h"
#include "platform/memory_files.h"
#include "platform/paths.h"
#include "platform/stop.h"

namespace jubilot::platform {

RandomAccessFile::~RandomAccessFile() {
  close();
}

RandomAccessFile& RandomAccessFile::operator=(RandomAccessFile&& other) noexcept {
  if (this != &other) {
    close();
    path_ = std::move(other.path_);
    fd_ = other.fd_;
    memory_ = other.memory_;
    size_ = other.size_;
    // The descriptor now has one owner; left in both objects, it would be closed twice.
    other.fd_ = -1;
    other.memory_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

ReadStatus RandomAccessFile::open(std::string_view path) {
  close();
  if (const std::string* memory = memoryFile(path)) {
    path_ = std::string(path);
    memory_ = memory;
    size_ = memory->size();
    return ReadStatus::Ok;
  }
  const std::optional<int> fd = io::openForReading(path);
  if (!fd) {
    return ReadStatus::NotFound;
  }
  struct stat st {};
  if (::fstat(*fd, &st) != 0) {
    ::close(*fd);
    readFailure(path);
  }
  // A directory can be opened read-only on POSIX systems, so it is told apart here, before any
  // member is set.
  if (S_ISDIR(st.st_mode)) {
    ::close(*fd);
    return ReadStatus::NotFound;
  }
  path_ = std::string(path);
  fd_ = *fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  return ReadStatus::Ok;
}

std::string RandomAccessFile::read(std::uint64_t offset, std::size_t count) {
  std::string bytes;
  if (count == 0) {
    return bytes;
  }
  if (memory_ != nullptr) {
    // Subtracting after the first test cannot wrap. With 10 bytes, offset 8 and count 3, 3 > 2
    // stops the run.
    if (offset > memory_->size() || count > memory_->size() - offset) {
      readFailure(path_);
    }
    return memory_->substr(static_cast<std::size_t>(offset), count);
  }
  // An offset that off_t cannot hold lies past every file.
  if (fd_ < 0 || offset > static_cast<std::uint64_t>(INT64_MAX) - count) {
    readFailure(path_);
  }
  bytes.resize(count);
  std::size_t done = 0;
  // pread may deliver less than asked, so the rest is requested from offset + done; 0 means the
  // file ended early.
  while (done < count) {
    const ssize_t n =
        ::pread(fd_, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      readFailure(path_);
    }
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

void RandomAccessFile::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  memory_ = nullptr;
  size_ = 0;
}

}  // namespace jubilot::platform
