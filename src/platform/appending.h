// Appending to the program's own text files (the log, the DAT file, the
// history file), which the user may have edited by hand.
//
// Every append is whole or nothing: when a write fails part-way (a full
// disk, a size limit), the file is cut back to the length it had before,
// a file that the append created is removed again, and the run stops with
// exit code 101 and "Fehler: Schreibfehler bei " + path. A file that
// exists but cannot be read stops the run with exit code 100.
#pragma once

#include <string>
#include <string_view>

namespace jubilot::platform {

// Appends the bytes to the file, creating it when it does not exist, as one
// piece (see above).
void appendFileBytes(std::string_view path, std::string_view bytes);

// A text file opened once for a run's appends, each one write. Opening
// looks at the end of the file: when its last line has no line end, the
// first append puts one in front, so its line is not glued to that one;
// when it holds a Ctrl-Z, behind which no reader looks, the file is first
// rewritten without the Ctrl-Z and what follows it (platform/replacing.h,
// through `workPath` with the old file as `backupPath`). The file is
// closed by close() or, quietly, by the destructor; a file that open()
// created and nothing was appended to is removed again then.
class TextAppender {
 public:
  TextAppender() = default;
  ~TextAppender();
  TextAppender(const TextAppender&) = delete;
  TextAppender& operator=(const TextAppender&) = delete;

  // Opens the file for appending, creating it. Stops with 100 or 101.
  void open(std::string_view path, std::string_view workPath, std::string_view backupPath);
  bool isOpen() const { return fd_ >= 0; }
  // Appends the bytes in one piece; stops with 101 as above.
  void append(std::string_view bytes);
  // Closes the file; stops with 101 when that fails. Nothing when closed.
  void close();

 private:
  std::string path_;
  std::string real_;
  int fd_ = -1;
  long long size_ = 0;
  bool created_ = false;
  bool lineEndFirst_ = false;
};

// Appends `line` and CR LF to a text file as a TextAppender does, and
// closes it again.
void appendTextLine(std::string_view path, std::string_view line, std::string_view workPath,
                    std::string_view backupPath);

}  // namespace jubilot::platform
