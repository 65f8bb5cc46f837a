// A file read in pieces at chosen positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/reading.h"

namespace jubilot::platform {

// A file read in pieces at chosen positions, for files too large to read
// whole (CrossPoint's nodelist index and lists). Its size is taken when it
// is opened; keeping each read inside that size is the caller's check. A
// read that fails or comes up short all the same (the file shrank, or the
// caller asked for bytes past the end) stops the run with exit code 100 and
// "Fehler: Lesefehler bei " + path. Closed by close() or the destructor;
// it can be assigned from a moved one (which is closed then), not copied.
class RandomAccessFile {
 public:
  RandomAccessFile() = default;
  ~RandomAccessFile();
  RandomAccessFile& operator=(RandomAccessFile&& other) noexcept;
  RandomAccessFile(const RandomAccessFile&) = delete;
  RandomAccessFile& operator=(const RandomAccessFile&) = delete;

  // Opens the file for reading (an open file is closed first). NotFound
  // when it does not exist or is a directory; a file that is there but
  // cannot be opened stops the run with exit code 100.
  ReadStatus open(std::string_view path);
  bool isOpen() const { return fd_ >= 0 || memory_ != nullptr; }
  // The size in bytes when it was opened; 0 when it is not open.
  std::uint64_t size() const { return size_; }
  // Exactly `count` bytes from `offset` on; stops with exit code 100 when
  // they cannot all be read. Reading nothing at any offset gives "".
  std::string read(std::uint64_t offset, std::size_t count);
  // Closes the file; does nothing when it is not open.
  void close();

 private:
  std::string path_;
  int fd_ = -1;
  const std::string* memory_ = nullptr;  // a file served from memory
  std::uint64_t size_ = 0;
};

}  // namespace jubilot::platform
