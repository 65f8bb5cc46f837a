// The floor of the daily run: what any program that does its job must do at
// least, timed beside Jubilot and remind by bench/versus_remind.py.
//
// It reads the files that the daily run cannot do without (the DAT file, the
// CFG file and the log, in that order, in pieces as Jubilot reads them) and
// writes one byte into every page of a table as large as the bytes read, as
// the tables built from those files must at least be. It parses nothing,
// decides nothing and writes no file. Exit code 0, or 1 with a line on
// standard error when a file cannot be read.
//
// Usage: floor DIR (the directory that holds JUBILOT.DAT, JUBILOT.CFG and
// JUBILOT.LOG).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t PIECE = 64 * 1024;
constexpr std::size_t PAGE = 4096;

// The bytes of the file, read in pieces; -1 when it cannot be read. The
// byte sum keeps the reads from being left out.
long long readFile(const std::string& path, unsigned& sum) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    return -1;
  }
  std::vector<unsigned char> piece(PIECE);
  long long total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, piece.data(), piece.size());
    if (n < 0) {
      ::close(fd);
      return -1;
    }
    if (n == 0) {
      break;
    }
    sum += piece[static_cast<std::size_t>(n) - 1];
    total += n;
  }
  ::close(fd);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: floor DIR\n", stderr);
    return 1;
  }
  const std::string dir = std::string(argv[1]) + "/";
  unsigned sum = 0;
  std::size_t tableBytes = 0;
  for (const char* name : {"JUBILOT.DAT", "JUBILOT.CFG", "JUBILOT.LOG"}) {
    const long long bytes = readFile(dir + name, sum);
    if (bytes < 0) {
      std::fprintf(stderr, "floor: cannot read %s%s\n", dir.c_str(), name);
      return 1;
    }
    tableBytes += static_cast<std::size_t>(bytes);
  }
  // Uninitialised, so that each page is first touched by the loop below.
  std::unique_ptr<unsigned char[]> table(new unsigned char[tableBytes + 1]);
  for (std::size_t at = 0; at < tableBytes; at += PAGE) {
    table[at] = static_cast<unsigned char>(sum + at);
  }
  table[tableBytes] = 0;
  volatile unsigned char last = table[tableBytes / 2];
  static_cast<void>(last);
  return 0;
}
