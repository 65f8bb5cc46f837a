// Reading the program's files: whole, line by line, or as bytes.
//
// Reads that find nothing return NotFound so that the caller can give its
// own message; a file that exists but cannot be read stops the run with
// exit code 100 and "Fehler: Lesefehler bei " + path. Names are resolved
// as platform/paths.h says; files served from memory (platform/
// memory_files.h) are read from there.
//
// Text files are code page 437 bytes: a line ends at LF, a CR just before
// it is dropped, a Ctrl-Z (1Ah) ends the file, and a line keeps its first
// 255 bytes.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace jubilot::platform {

enum class ReadStatus { Ok, NotFound };

// Replaces `lines` with the lines of the text file.
ReadStatus readTextLines(std::string_view path, std::vector<Text>& lines);
// A text file read line by line in pieces of a fixed size, so that a
// large file (the DAT file, the log) is never held whole. The lines are
// those of readTextLines, before the cut to 255 bytes: a line ends at LF, a
// CR right before the LF is dropped, a Ctrl-Z ends the file, and so does a
// CR at the very end (as a CR LF would). A line given by nextLine stays
// valid until the next call; a line longer than a piece is still given
// whole. A file that cannot be read on stops the run with exit code 100
// and "Fehler: Lesefehler bei " + path. Closed by close(), by the
// destructor, or at its end.
class TextFileStream {
 public:
  TextFileStream() = default;
  TextFileStream(TextFileStream&& other) noexcept;
  TextFileStream(const TextFileStream&) = delete;
  TextFileStream& operator=(const TextFileStream&) = delete;
  ~TextFileStream();

  // Opens the file and reads its first piece; NotFound leaves the stream
  // at its end.
  ReadStatus open(std::string_view path);
  bool atEnd() const { return endOfFile_ && pos_ >= end_; }
  // The next line; the stream must not be at its end. The line stays valid
  // until the next call or close().
  std::string_view nextLine() {
    std::string_view line;
    return nextLineInPlace(line) ? line : nextLineReadingOn();
  }
  // The usual case of nextLine, inline: the next line and the end of the
  // one behind it have been read. Gives false, with nothing taken, when
  // the stream must read on first (nextLineReadingOn), which moves or drops
  // the bytes of the line it gave before.
  bool nextLineInPlace(std::string_view& line) {
    if (newline_ == NO_NEWLINE) {
      return false;
    }
    const char* const bytes = window_.data();
    const std::size_t behind = newline_ + 1;
    const void* next = std::memchr(bytes + behind, '\n', end_ - behind);
    if (next == nullptr) {
      return false;
    }
    line = std::string_view(bytes + pos_, newline_ - pos_);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    pos_ = behind;
    newline_ = static_cast<std::size_t>(static_cast<const char*>(next) - bytes);
    return true;
  }
  // nextLine for every other case.
  std::string_view nextLineReadingOn();
  void close();

 private:
  // Reads on until the window holds a whole line from pos_ or the file has
  // ended.
  void fill();
  std::string_view peekLine() const;
  bool advance();
  void reachEnd();
  // Finds the end of the line at pos_ (newline_).
  void findNewline();

  int fd_ = -1;
  std::string path_;
  std::string window_;
  std::size_t pos_ = 0;  // first byte of the next line
  std::size_t end_ = 0;  // end of what was read
  // The "\n" that ends the line at pos_, or NO_NEWLINE while what was read
  // holds none: each line end is looked for once.
  static constexpr std::size_t NO_NEWLINE = static_cast<std::size_t>(-1);
  std::size_t newline_ = NO_NEWLINE;
  bool endOfFile_ = true;
  // The line last given, when reading on had to move the window under it.
  std::string lineKept_;
};
// Replaces `bytes` with the whole content of the file.
ReadStatus readFileBytes(std::string_view path, std::string& bytes);

}  // namespace jubilot::platform
