// Files: every read and write of the program goes through here.
//
// Paths use "/". A path that does not exist exactly is resolved component by
// component against the directory entries without regard to the case of
// a-z, as DOS does; the first match in byte order wins. Every function here
// resolves its paths that way. Messages name the path as the caller gave it.
//
// Reads that find nothing return NotFound so that the caller can give its
// own message; a file that exists but cannot be read stops the run with exit
// code 100. A failed create, write, close, delete or rename stops the run
// with exit code 101. Nothing here reports a failed write as success.
//
// Text files are code page 437 bytes. Reading: a line ends at LF, a CR just
// before it is dropped, a Ctrl-Z (1Ah) ends the file, and a line keeps its
// first 255 bytes. Writing: every line ends with CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace jubilot::platform {

enum class ReadStatus { Ok, NotFound };
enum class WriteMode { Create, Append };

// The path as it is found on disk, or, for a missing file, its existing
// leading directories as found plus the rest as given.
std::string resolvePath(std::string_view path);

// True when the path names a file (anything but a directory), whether it
// can be read or not.
bool fileExists(std::string_view path);
// True when the path names a directory that can be entered.
bool directoryExists(std::string_view path);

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
  TextFileStream& operator=(TextFileStream&& other) noexcept;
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


// Writes the lines, each followed by CR LF, creating (or emptying) the file
// or appending to it.
void writeTextLines(std::string_view path, const std::vector<Text>& lines, WriteMode mode);
// Writes bytes as they stand.
void writeFileBytes(std::string_view path, std::string_view bytes, WriteMode mode);

// Appends the bytes to the file, creating it when it does not exist, as one
// piece: when a write fails part-way (a full disk), the file is cut back to
// the length it had before, so a reader never finds half of what was
// appended; then the run stops with exit code 101.
void appendFileBytes(std::string_view path, std::string_view bytes);

// One piece of a joint append: `bytes` go to the end of the file `path`.
struct AppendPiece {
  std::string_view path;
  std::string_view bytes;
};

// Appends every piece to the end of its file, all of them or none: the
// pieces of one file follow each other in the order given, and spellings of
// a path that resolve to the same file are that one file. Paths are
// resolved and opened in the order in which the pieces first name them (a
// missing file is created, as appendFileBytes does), and the files are
// written in that order, each with as few writes as it takes. Gives true
// when every byte is written and every file closed. When anything fails
// (an open, a write, a close), every file it touched is cut back to the
// length it had before, a file it created is removed again, and it gives
// false without a message, so that the caller can redo the appends one by
// one with appendFileBytes and report the first that fails.
bool appendAllOrNothing(const std::vector<AppendPiece>& pieces);

// Appends `line` and CR LF to a text file that the user may have edited,
// creating the file: when its last line has no line end, one goes first, so
// the new line is not glued to it; when it holds a Ctrl-Z, behind which no
// reader looks, the file is rewritten without the Ctrl-Z and what follows
// it, as replaceFile does with `workPath` and `backupPath`. Stops with exit
// code 100 or 101 on a read or write failure; the file is then as before.
void appendTextLine(std::string_view path, std::string_view line, std::string_view workPath,
                    std::string_view backupPath);

// Creates the file, which must not exist yet, and writes the bytes. Gives
// false and writes nothing when a file of that name (in any letter case)
// exists. A failed write removes the partial file and stops with 101.
bool createNewFile(std::string_view path, std::string_view bytes);

// Gives the file at `path` the content `bytes` so that at every moment the
// old or the new content stands complete under that name: the bytes go to
// `workPath` and are flushed to the disk; `backupPath` is deleted and made
// the old file again (a hard link, or a copy where links are not possible);
// then the work file is renamed over `path` in one step. When any of this
// fails, the work file is removed, `path` keeps its old content, and the run
// stops with exit code 101. A missing file at `path` gets no backup.
void replaceFile(std::string_view path, std::string_view bytes, std::string_view workPath,
                 std::string_view backupPath);

// Files served from memory instead of the disk, so that the fuzz targets
// can feed the readers at full speed: while a path is registered (exactly
// as the readers spell it), reading it gives the bytes, and the existence
// test sees a file. Writing, deleting and renaming still go to the disk.
// A file opened from memory must be closed before the serving stops.
void serveFromMemory(std::string_view path, std::string bytes);
void stopServingFromMemory();

// Deletes the file; a missing file is not an error.
void removeFile(std::string_view path);
// Renames `from` to `to`, replacing an existing `to`.
void renameFile(std::string_view from, std::string_view to);

// A file written piece by piece. Bytes are buffered and every write,
// flush and close is checked. A file that is not closed (the run stopped
// while writing it) is closed quietly by the destructor.
class OutputFile {
 public:
  OutputFile(std::string_view path, WriteMode mode);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes);
  // Writes the text followed by CR LF.
  void writeLine(std::string_view line);
  void close();

 private:
  void flush();

  std::string path_;
  int fd_ = -1;
  std::string buffer_;
};

// A file read in pieces at chosen positions, for files too large to read
// whole (CrossPoint's nodelist index and lists). Its size is taken when it
// is opened; keeping each read inside that size is the caller's check. A
// read that fails or comes up short all the same (the file shrank, or the
// caller asked for bytes past the end) stops the run with exit code 100 and
// "Fehler: Lesefehler bei " + path. Closed by close() or the destructor;
// it can be moved, not copied.
class RandomAccessFile {
 public:
  RandomAccessFile() = default;
  ~RandomAccessFile();
  RandomAccessFile(RandomAccessFile&& other) noexcept;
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
