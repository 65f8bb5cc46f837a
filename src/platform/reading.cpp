#include "platform/reading.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "platform/file_io.h"
#include "platform/memory_files.h"
#include "platform/paths.h"
#include "platform/stop.h"

namespace jubilot::platform {
ReadStatus readFileBytes(std::string_view path, std::string& bytes) {
  if (const std::string* memory = memoryFile(path)) {
    bytes = *memory;
    return ReadStatus::Ok;
  }
  const std::optional<int> fd = io::openForReading(path);
  if (!fd) {
    bytes.clear();
    return ReadStatus::NotFound;
  }
  io::readAll(*fd, path, bytes);
  return ReadStatus::Ok;
}

namespace {
constexpr std::size_t STREAM_PIECE = 256 * 1024;
}  // namespace

TextFileStream::TextFileStream(TextFileStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      window_(std::move(other.window_)),
      pos_(std::exchange(other.pos_, 0)),
      end_(std::exchange(other.end_, 0)),
      newline_(std::exchange(other.newline_, NO_NEWLINE)),
      endOfFile_(std::exchange(other.endOfFile_, true)) {}

TextFileStream::~TextFileStream() {
  close();
}

void TextFileStream::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  window_.clear();
  window_.shrink_to_fit();
  pos_ = 0;
  end_ = 0;
  newline_ = NO_NEWLINE;
  endOfFile_ = true;
}

ReadStatus TextFileStream::open(std::string_view path) {
  close();
  path_ = std::string(path);
  if (const std::string* memory = memoryFile(path)) {
    window_ = *memory;
    end_ = window_.size();
    reachEnd();
    return ReadStatus::Ok;
  }
  const std::optional<int> fd = io::openForReading(path);
  if (!fd) {
    return ReadStatus::NotFound;
  }
  fd_ = *fd;
  endOfFile_ = false;
  fill();
  return ReadStatus::Ok;
}

// The file ends at what was read, or earlier at a Ctrl-Z; a CR at the very
// end is dropped.
void TextFileStream::reachEnd() {
  if (const void* stop = std::memchr(window_.data() + pos_, '\x1A', end_ - pos_)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(stop) - window_.data());
  }
  if (end_ > pos_ && window_[end_ - 1] == '\r') {
    --end_;
  }
  findNewline();
  endOfFile_ = true;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

void TextFileStream::findNewline() {
  const void* newline = std::memchr(window_.data() + pos_, '\n', end_ - pos_);
  newline_ = newline == nullptr
                 ? NO_NEWLINE
                 : static_cast<std::size_t>(static_cast<const char*>(newline) - window_.data());
}

void TextFileStream::fill() {
  findNewline();
  while (!endOfFile_ && newline_ == NO_NEWLINE) {
    // Keep the unfinished line, at the front, and read the next piece
    // behind it.
    if (pos_ > 0) {
      std::memmove(window_.data(), window_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    if (window_.size() - end_ < STREAM_PIECE / 2) {
      try {
        window_.resize(std::max(window_.size() * 2, end_ + STREAM_PIECE));
      } catch (...) {
        close();  // out of memory: the caller's stop must not leak the file
        throw;
      }
    }
    const ssize_t n = ::read(fd_, window_.data() + end_, window_.size() - end_);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      close();
      readFailure(path_);
    }
    const std::size_t before = end_;
    end_ += static_cast<std::size_t>(n);
    if (n == 0 || std::memchr(window_.data() + before, '\x1A', end_ - before) != nullptr) {
      reachEnd();
    } else {
      findNewline();
    }
  }
}

// The next line, without taking it.
std::string_view TextFileStream::peekLine() const {
  if (newline_ == NO_NEWLINE) {
    return std::string_view(window_.data() + pos_, end_ - pos_);
  }
  std::string_view line(window_.data() + pos_, newline_ - pos_);
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  return line;
}

// Moves behind the next line; true when the window must be read on (the
// line behind is not whole in it), which moves what was read.
bool TextFileStream::advance() {
  pos_ = newline_ == NO_NEWLINE ? end_ : newline_ + 1;
  findNewline();
  return !endOfFile_ && newline_ == NO_NEWLINE;
}

std::string_view TextFileStream::nextLineReadingOn() {
  std::string_view line = peekLine();
  if (advance()) {
    // The line stays where it is until the next call: reading on moves
    // the window under it, so it is kept aside first.
    lineKept_ = std::string(line);
    line = lineKept_;
    fill();
  }
  return line;
}

ReadStatus readTextLines(std::string_view path, std::vector<Text>& lines) {
  lines.clear();
  TextFileStream stream;
  if (stream.open(path) == ReadStatus::NotFound) {
    return ReadStatus::NotFound;
  }
  while (!stream.atEnd()) {
    lines.emplace_back(stream.nextLine());
  }
  return ReadStatus::Ok;
}

}  // namespace jubilot::platform
