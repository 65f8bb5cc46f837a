// POSIX file access with DOS-style case-insensitive names.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "platform/stop.h"

namespace jubilot::platform {
namespace {

bool existsExactly(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') {
      x = static_cast<char>(x - 'A' + 'a');
    }
    if (y >= 'A' && y <= 'Z') {
      y = static_cast<char>(y - 'A' + 'a');
    }
    if (x != y) {
      return false;
    }
  }
  return true;
}

// The entry of `dir` whose name equals `name` but for the case of a-z; the
// first in byte order when there are several.
std::optional<std::string> findEntry(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) {
    return std::nullopt;
  }
  std::optional<std::string> best;
  while (const struct dirent* e = ::readdir(d)) {
    const std::string_view entry(e->d_name);
    if (sameIgnoringCase(entry, name) && (!best || entry < *best)) {
      best = std::string(entry);
    }
  }
  ::closedir(d);
  return best;
}

int openResolved(std::string_view path, int flags) {
  const std::string real = resolvePath(path);
  int fd;
  do {
    fd = ::open(real.c_str(), flags | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool isMissing(int error) {
  return error == ENOENT || error == ENOTDIR;
}

std::map<std::string, std::string, std::less<>>& memoryFiles() {
  static std::map<std::string, std::string, std::less<>> files;
  return files;
}

const std::string* memoryFile(std::string_view path) {
  const auto& files = memoryFiles();
  if (files.empty()) {
    return nullptr;
  }
  const auto found = files.find(path);
  return found == files.end() ? nullptr : &found->second;
}

// Opens for reading; nullopt when the file is missing; stops with 100 when
// it is there but cannot be opened.
std::optional<int> openForReading(std::string_view path) {
  const int fd = openResolved(path, O_RDONLY);
  if (fd < 0) {
    if (isMissing(errno)) {
      return std::nullopt;
    }
    readFailure(path);
  }
  return fd;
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

// Writes all the bytes; false when a write fails (a full disk).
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

void writeAll(int fd, std::string_view path, std::string_view bytes) {
  if (!writeFully(fd, bytes)) {
    writeFailure(path);
  }
}

int openForWriting(std::string_view path, WriteMode mode) {
  const int flags = O_WRONLY | O_CREAT | (mode == WriteMode::Append ? O_APPEND : O_TRUNC);
  const int fd = openResolved(path, flags);
  if (fd < 0) {
    writeFailure(path);
  }
  return fd;
}

}  // namespace

std::string resolvePath(std::string_view path) {
  std::string given(path);
  if (given.empty() || existsExactly(given)) {
    return given;
  }
  std::string base = given.front() == '/' ? "/" : "";
  std::size_t pos = base.size();
  while (pos <= given.size()) {
    std::size_t end = given.find('/', pos);
    if (end == std::string::npos) {
      end = given.size();
    }
    const std::string_view part = std::string_view(given).substr(pos, end - pos);
    const bool last = end >= given.size();
    if (!part.empty()) {
      std::string candidate = base + std::string(part);
      if (part != "." && part != ".." && !existsExactly(candidate)) {
        const std::optional<std::string> found = findEntry(base, part);
        if (!found) {
          return base + given.substr(pos);
        }
        candidate = base + *found;
      }
      base = candidate;
      if (!last) {
        base += '/';
      }
    } else if (!last) {
      base += '/';
    }
    pos = end + 1;
  }
  return base;
}

bool fileExists(std::string_view path) {
  if (memoryFile(path) != nullptr) {
    return true;
  }
  // Whether the file is there, not whether it can be read: a file that is
  // there but cannot be read is a read failure (exit 100) when it is read,
  // never "not found".
  const std::string real = resolvePath(path);
  struct stat st {};
  return ::stat(real.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool directoryExists(std::string_view path) {
  const std::string real = resolvePath(path);
  struct stat st {};
  return ::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(real.c_str(), X_OK) == 0;
}

ReadStatus readFileBytes(std::string_view path, std::string& bytes) {
  if (const std::string* memory = memoryFile(path)) {
    bytes = *memory;
    return ReadStatus::Ok;
  }
  const std::optional<int> fd = openForReading(path);
  if (!fd) {
    bytes.clear();
    return ReadStatus::NotFound;
  }
  readAll(*fd, path, bytes);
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

TextFileStream& TextFileStream::operator=(TextFileStream&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    window_ = std::move(other.window_);
    pos_ = std::exchange(other.pos_, 0);
    end_ = std::exchange(other.end_, 0);
    newline_ = std::exchange(other.newline_, NO_NEWLINE);
    endOfFile_ = std::exchange(other.endOfFile_, true);
  }
  return *this;
}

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
  const std::optional<int> fd = openForReading(path);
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

void writeFileBytes(std::string_view path, std::string_view bytes, WriteMode mode) {
  OutputFile file(path, mode);
  file.write(bytes);
  file.close();
}

void writeTextLines(std::string_view path, const std::vector<Text>& lines, WriteMode mode) {
  OutputFile file(path, mode);
  for (const Text& line : lines) {
    file.writeLine(line.view());
  }
  file.close();
}

void appendFileBytes(std::string_view path, std::string_view bytes) {
  const int fd = openForWriting(path, WriteMode::Append);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    writeFailure(path);
  }
  const off_t oldSize = st.st_size;
  bool ok = writeFully(fd, bytes);
  if (!ok) {
    // Take back what did get written; the file is then as it was.
    while (::ftruncate(fd, oldSize) != 0 && errno == EINTR) {
    }
  }
  if (::close(fd) != 0) {
    ok = false;
  }
  if (!ok) {
    writeFailure(path);
  }
}

namespace {

#ifdef IOV_MAX
constexpr std::size_t PARTS_PER_WRITE = IOV_MAX;
#else
constexpr std::size_t PARTS_PER_WRITE = 16;  // the least any system allows
#endif

// One file of a joint append: where it is, how long it was, and the parts
// still to be written to it, in order.
struct JointFile {
  std::string real;
  int fd = -1;
  off_t oldSize = 0;
  bool created = false;
  std::vector<struct iovec> parts;
};

// Opens the file at `real` for appending; a missing one is created, and
// `created` tells which of the two it was. -1 when neither works (also
// for a name that is taken by something that cannot be opened, such as a
// link to nowhere: appendFileBytes then tells what fails).
int openForJointAppend(const std::string& real, bool& created) {
  created = false;
  for (;;) {
    int fd = ::open(real.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
      return fd;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno != ENOENT) {
      return -1;
    }
    do {
      fd = ::open(real.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    created = fd >= 0;
    return fd;
  }
}

// Writes the parts in order, as many in one call as the system takes;
// false when a write fails.
bool writeParts(int fd, std::vector<struct iovec>& parts) {
  std::size_t next = 0;
  while (next < parts.size()) {
    const std::size_t count = std::min(parts.size() - next, PARTS_PER_WRITE);
    const ssize_t n = ::writev(fd, &parts[next], static_cast<int>(count));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    auto done = static_cast<std::size_t>(n);
    while (done > 0) {
      struct iovec& part = parts[next];
      if (done >= part.iov_len) {
        done -= part.iov_len;
        ++next;
      } else {
        part.iov_base = static_cast<char*>(part.iov_base) + done;
        part.iov_len -= done;
        done = 0;
      }
    }
  }
  return true;
}

// The files of one joint append. Unless it is told that all went well, it
// takes everything back when it ends: a created file is removed, any other
// cut back to its old length.
class JointAppend {
 public:
  JointAppend() = default;
  JointAppend(const JointAppend&) = delete;
  JointAppend& operator=(const JointAppend&) = delete;
  ~JointAppend() {
    if (!done_) {
      takeBack();
    }
  }

  // The file the piece goes to, opened on its first mention; nullptr when
  // it cannot be opened.
  JointFile* fileOf(std::string_view path) {
    if (lastPath_.data() != nullptr && path == lastPath_) {
      return &files_[lastFile_];
    }
    for (const auto& [name, index] : names_) {
      if (name == path) {
        return remember(path, index);
      }
    }
    std::string real = resolvePath(path);
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (files_[i].real == real) {
        names_.emplace_back(path, i);
        return remember(path, i);
      }
    }
    names_.reserve(names_.size() + 1);
    // In the list before it is opened, so that what is opened is always
    // taken back.
    files_.emplace_back();
    JointFile& file = files_.back();
    file.real = std::move(real);
    file.fd = openForJointAppend(file.real, file.created);
    if (file.fd < 0) {
      files_.pop_back();
      return nullptr;
    }
    if (!file.created) {
      struct stat st {};
      if (::fstat(file.fd, &st) != 0) {
        ::close(file.fd);
        files_.pop_back();
        return nullptr;
      }
      file.oldSize = st.st_size;
    }
    names_.emplace_back(path, files_.size() - 1);
    return remember(path, files_.size() - 1);
  }

  // Writes every file and closes it; false when anything fails.
  bool writeAndClose() {
    for (JointFile& file : files_) {
      if (!writeParts(file.fd, file.parts)) {
        return false;
      }
    }
    bool ok = true;
    for (JointFile& file : files_) {
      const int fd = file.fd;
      file.fd = -1;
      if (::close(fd) != 0) {
        ok = false;
      }
    }
    done_ = ok;
    return ok;
  }

 private:
  JointFile* remember(std::string_view path, std::size_t index) {
    lastPath_ = path;
    lastFile_ = index;
    return &files_[index];
  }

  void takeBack() {
    for (JointFile& file : files_) {
      if (file.created) {
        ::unlink(file.real.c_str());
      } else if (file.fd >= 0) {
        while (::ftruncate(file.fd, file.oldSize) != 0 && errno == EINTR) {
        }
      } else {
        while (::truncate(file.real.c_str(), file.oldSize) != 0 && errno == EINTR) {
        }
      }
      if (file.fd >= 0) {
        ::close(file.fd);
        file.fd = -1;
      }
    }
  }

  std::vector<JointFile> files_;
  std::vector<std::pair<std::string_view, std::size_t>> names_;
  std::string_view lastPath_;
  std::size_t lastFile_ = 0;
  bool done_ = false;
};

}  // namespace

bool appendAllOrNothing(const std::vector<AppendPiece>& pieces) {
  JointAppend joint;
  for (const AppendPiece& piece : pieces) {
    JointFile* file = joint.fileOf(piece.path);
    if (file == nullptr) {
      return false;
    }
    if (piece.bytes.empty()) {
      continue;
    }
    // Pieces that lie one behind the other in memory go out as one part.
    char* const begin = const_cast<char*>(piece.bytes.data());
    if (!file->parts.empty() &&
        static_cast<char*>(file->parts.back().iov_base) + file->parts.back().iov_len == begin) {
      file->parts.back().iov_len += piece.bytes.size();
    } else {
      file->parts.push_back(iovec{begin, piece.bytes.size()});
    }
  }
  return joint.writeAndClose();
}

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
  const std::optional<int> fd = openForReading(path);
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

}  // namespace

void appendTextLine(std::string_view path, std::string_view line, std::string_view workPath,
                    std::string_view backupPath) {
  std::string addition = std::string(line) + "\r\n";
  // Most files hold no Ctrl-Z: for them a look through the file, which
  // keeps none of it, tells all that the append needs. A file with one is
  // rewritten without it and what stands behind it.
  const TextFileEnd end = lookAtTextFileEnd(path);
  if (end.ctrlZ) {
    std::string old;
    readFileBytes(path, old);
    old.resize(std::min(old.find('\x1A'), old.size()));
    if (!old.empty() && old.back() != '\n') {
      old += "\r\n";
    }
    replaceFile(path, old + addition, workPath, backupPath);
    return;
  }
  if (end.unfinished) {
    addition.insert(0, "\r\n");
  }
  appendFileBytes(path, addition);
}

bool createNewFile(std::string_view path, std::string_view bytes) {
  const std::string real = resolvePath(path);
  int fd;
  do {
    fd = ::open(real.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == EEXIST) {
      return false;
    }
    writeFailure(path);
  }
  bool ok = writeFully(fd, bytes);
  if (::close(fd) != 0) {
    ok = false;
  }
  if (!ok) {
    ::unlink(real.c_str());
    writeFailure(path);
  }
  return true;
}

namespace {

// Writes the bytes to a new file at `real` and flushes them to the disk;
// false (with the partial file removed) on any failure.
bool writeDurably(const std::string& real, std::string_view bytes) {
  int fd;
  do {
    fd = ::open(real.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return false;
  }
  bool ok = writeFully(fd, bytes);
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
// has no hard links, a durable copy of it.
bool keepBackup(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) {
    return true;
  }
  if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP) {
    return false;
  }
  const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  std::string bytes;
  readAll(fd, from, bytes);
  return writeDurably(to, bytes);
}

}  // namespace

void replaceFile(std::string_view path, std::string_view bytes, std::string_view workPath,
                 std::string_view backupPath) {
  const std::string real = resolvePath(path);
  const std::string work = resolvePath(workPath);
  if (!writeDurably(work, bytes)) {
    writeFailure(workPath);
  }
  const std::string backup = resolvePath(backupPath);
  if (::unlink(backup.c_str()) != 0 && !isMissing(errno)) {
    ::unlink(work.c_str());
    writeFailure(backupPath);
  }
  if (existsExactly(real) && !keepBackup(real, backup)) {
    ::unlink(work.c_str());
    writeFailure(backupPath);
  }
  if (std::rename(work.c_str(), real.c_str()) != 0) {
    ::unlink(work.c_str());
    writeFailure(path);
  }
}

void removeFile(std::string_view path) {
  const std::string real = resolvePath(path);
  if (::unlink(real.c_str()) != 0 && !isMissing(errno)) {
    writeFailure(path);
  }
}

void renameFile(std::string_view from, std::string_view to) {
  const std::string realFrom = resolvePath(from);
  const std::string realTo = resolvePath(to);
  if (std::rename(realFrom.c_str(), realTo.c_str()) != 0) {
    writeFailure(to);
  }
}

OutputFile::OutputFile(std::string_view path, WriteMode mode)
    : path_(path), fd_(openForWriting(path, mode)) {}

OutputFile::~OutputFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

void OutputFile::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= 65536) {
    flush();
  }
}

void OutputFile::writeLine(std::string_view line) {
  buffer_.append(line);
  buffer_.append("\r\n");
  if (buffer_.size() >= 65536) {
    flush();
  }
}

void OutputFile::flush() {
  writeAll(fd_, path_, buffer_);
  buffer_.clear();
}

void OutputFile::close() {
  if (fd_ < 0) {
    return;
  }
  flush();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    writeFailure(path_);
  }
}

RandomAccessFile::~RandomAccessFile() {
  close();
}

RandomAccessFile::RandomAccessFile(RandomAccessFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), memory_(other.memory_), size_(other.size_) {
  other.fd_ = -1;
  other.memory_ = nullptr;
  other.size_ = 0;
}

RandomAccessFile& RandomAccessFile::operator=(RandomAccessFile&& other) noexcept {
  if (this != &other) {
    close();
    path_ = std::move(other.path_);
    fd_ = other.fd_;
    memory_ = other.memory_;
    size_ = other.size_;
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
  const std::optional<int> fd = openForReading(path);
  if (!fd) {
    return ReadStatus::NotFound;
  }
  struct stat st {};
  if (::fstat(*fd, &st) != 0) {
    ::close(*fd);
    readFailure(path);
  }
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

void serveFromMemory(std::string_view path, std::string bytes) {
  memoryFiles()[std::string(path)] = std::move(bytes);
}

void stopServingFromMemory() {
  memoryFiles().clear();
}

}  // namespace jubilot::platform
