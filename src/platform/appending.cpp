#include "platform/appending.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/file_io.h"
#include "platform/memory_files.h"
#include "platform/paths.h"
#include "platform/reading.h"
#include "platform/replacing.h"
#include "platform/stop.h"

namespace jubilot::platform {
namespace {

// What a look through a text file finds: whether it holds a Ctrl-Z, and
// whether it ends in the middle of a line (a missing file does neither).
struct TextFileEnd {
  bool ctrlZ = false;
  bool unfinished = false;
};

// Looks at the bytes of a piece of the file.
void lookAtPiece(const char* bytes, std::size_t size, TextFileEnd& end) {
  if (std::memchr(bytes, '\x1A', size) != nullptr) {
    end.ctrlZ = true;
  } else if (size > 0) {
    end.unfinished = bytes[size - 1] != '\n';
  }
}

// Reads the file piece by piece, without keeping it; stops at the first
// Ctrl-Z. Stops with exit code 100 when it cannot be read.
TextFileEnd lookAtTextFileEnd(std::string_view path) {
  TextFileEnd end;
  if (const std::string* memory = memoryFile(path)) {
    lookAtPiece(memory->data(), memory->size(), end);
    return end;
  }
  const std::optional<int> fd = io::openForReading(path);
  if (!fd) {
    return end;
  }
  char buffer[65536];
  while (!end.ctrlZ) {
    const ssize_t n = ::read(*fd, buffer, sizeof buffer);
    if (n > 0) {
      lookAtPiece(buffer, static_cast<std::size_t>(n), end);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      ::close(*fd);
      readFailure(path);
    }
    break;
  }
  ::close(*fd);
  return end;
}

// Opens `real` for appending, creating it; -1 when that fails. `created`
// tells whether the file is new.
int openForAppending(const std::string& real, bool& created) {
  created = false;
  int fd = io::openFile(real, O_WRONLY | O_APPEND);
  if (fd < 0 && errno == ENOENT) {
    fd = io::openFile(real, O_WRONLY | O_APPEND | O_CREAT | O_EXCL);
    created = fd >= 0;
  }
  return fd;
}

}  // namespace

TextAppender::~TextAppender() {
  if (fd_ >= 0) {
    ::close(fd_);
    if (created_ && size_ == 0) {
      ::unlink(real_.c_str());
    }
  }
}

void TextAppender::open(std::string_view path, std::string_view workPath,
                        std::string_view backupPath) {
  close();
  path_ = std::string(path);
  const TextFileEnd end = lookAtTextFileEnd(path);
  if (end.ctrlZ) {
    std::string old;
    readFileBytes(path, old);
    old.resize(std::min(old.find('\x1A'), old.size()));
    if (!old.empty() && old.back() != '\n') {
      old += "\r\n";
    }
    replaceFile(path, old, workPath, backupPath);
  }
  lineEndFirst_ = !end.ctrlZ && end.unfinished;
  real_ = resolvePath(path);
  fd_ = openForAppending(real_, created_);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
    writeFailure(path);
  }
  size_ = st.st_size;
}

void TextAppender::append(std::string_view bytes) {
  std::string withLineEnd;
  if (lineEndFirst_) {
    withLineEnd = "\r\n";
    withLineEnd += bytes;
    bytes = withLineEnd;
  }
  if (!io::writeFully(fd_, bytes)) {
    // Take back what did get written; the file is then as it was.
    io::cutBack(fd_, static_cast<off_t>(size_));
    writeFailure(path_);
  }
  lineEndFirst_ = false;
  size_ += static_cast<long long>(bytes.size());
}

void TextAppender::close() {
  if (fd_ < 0) {
    return;
  }
  const int fd = fd_;
  fd_ = -1;
  const bool closed = ::close(fd) == 0;
  if (created_ && size_ == 0) {
    ::unlink(real_.c_str());
  }
  if (!closed) {
    writeFailure(path_);
  }
}

void appendTextLine(std::string_view path, std::string_view line, std::string_view workPath,
                    std::string_view backupPath) {
  TextAppender file;
  file.open(path, workPath, backupPath);
  std::string bytes(line);
  bytes += "\r\n";
  file.append(bytes);
  file.close();
}

void appendFileBytes(std::string_view path, std::string_view bytes) {
  const std::string real = resolvePath(path);
  bool created = false;
  const int fd = openForAppending(real, created);
  if (fd < 0) {
    writeFailure(path);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    writeFailure(path);
  }
  bool ok = io::writeFully(fd, bytes);
  if (!ok) {
    io::cutBack(fd, st.st_size);
  }
  if (::close(fd) != 0) {
    ok = false;
  }
  if (!ok) {
    if (created) {
      ::unlink(real.c_str());
    }
    writeFailure(path);
  }
}

}  // namespace jubilot::platform
