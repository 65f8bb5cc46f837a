/*
 * Tests how key bytes become key codes, how a locale name reveals UTF-8 and how the signal setup
 * changes a write past a size limit. For the keys, Bursts hands scripted bytes to decodeKey
 * through the three KeyBytes functions and replaces waiting by the borders between bursts, so no
 * terminal and no clock are needed. The signal test forks, because handlers and size limits belong
 * to the whole process.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scoped_temp_dir.h"

namespace jubilot::platform {
namespace {

// Key bytes that arrive in bursts: the bytes of one burst come together, the
// next burst only when the reader waits for it.
class Bursts {
 public:
  explicit Bursts(std::vector<std::string> bursts) : bursts_(std::move(bursts)) {}

  // The functions capture this object, so it has to outlive the KeyBytes and stay where it is.
  KeyBytes source() {
    KeyBytes in;
    in.next = [this] {
      if (held_ >= 0) {
        return std::exchange(held_, -1);
      }
      // A loop, not a single step, so that empty bursts are passed over too.
      while (burst_ < bursts_.size() && pos_ >= bursts_[burst_].size()) {
        ++burst_;
        pos_ = 0;
      }
      if (burst_ >= bursts_.size()) {
        return -1;
      }
      // Through unsigned char, because a signed char would make C3h negative, which reads as the
      // end of the input.
      return static_cast<int>(static_cast<unsigned char>(bursts_[burst_][pos_++]));
    };
    // The time is ignored: a byte of the current burst is there at once, one of the next burst is
    // too late. With an Escape alone in its burst, the position is 1 of 1 after it, so it counts
    // as pressed alone.
    in.arrivesWithin = [this](int) {
      return held_ >= 0 || (burst_ < bursts_.size() && pos_ < bursts_[burst_].size());
    };
    in.unread = [this](int byte) { held_ = byte; };
    return in;
  }
  bool done() const {
    if (held_ >= 0) {
      return false;
    }
    for (std::size_t b = burst_; b < bursts_.size(); ++b) {
      // Only the current burst can be partly read; later ones count from 0.
      if ((b == burst_ ? pos_ : 0) < bursts_[b].size()) {
        return false;
      }
    }
    return true;
  }

 private:
  std::vector<std::string> bursts_;
  std::size_t burst_ = 0;
  std::size_t pos_ = 0;
  int held_ = -1;
};

TEST(DecodeKey, OneKeyPerPressFromTerminalsAndPipes) {
  struct Case {
    const char* name;
    std::vector<std::string> bursts;
    bool terminal;
    bool utf8;
    std::vector<int> keys;
  };
  // A byte that does not fit goes back and starts the next key: in C3h, 'a', A4h the lead byte
  // wants a continuation, so it gives 0, 'a' gives itself, and A4h cannot begin a character and
  // gives 0.
  const Case cases[] = {
      {"cursor and function keys typed ahead",
       {"\x1B[A\x1B[15~\x1BOPj"},
       true,
       false,
       {0, 0, 0, 'j'}},
      {"linux console F1", {"\x1B[[Ax"}, true, false, {0, 'x'}},
      {"escape alone, then a key", {"\x1B", "x"}, true, false, {27, 'x'}},
      {"escape twice", {"\x1B\x1B"}, true, false, {27, 27}},
      {"escape twice, then a cursor key", {"\x1B\x1B\x1B[B"}, true, false, {27, 27, 0}},
      {"alt with a letter", {"\x1Bj", "n"}, true, false, {0, 'n'}},
      {"alt with an umlaut", {"\x1B\xC3\xA4n"}, true, true, {0, 'n'}},
      {"sequence cut short", {"\x1B[1", "J"}, true, false, {0, 'J'}},
      {"control byte inside a sequence", {"\x1B[1\r"}, true, false, {0, 13}},
      {"backspace key", {"\x7F\x08"}, true, false, {8, 8}},
      {"enter as CR or LF", {"\r\n"}, true, false, {13, 13}},
      {"utf-8 umlauts", {"\xC3\xA4\xC3\x9C\xC3\x9F"}, true, true, {0x84, 0x9A, 0xE1}},
      {"utf-8 box character", {"\xE2\x95\x94"}, false, true, {0xC9}},
      {"utf-8 without a code page character",
       {"\xE2\x82\xAC"
        "a"},
       false,
       true,
       {0, 'a'}},
      {"broken utf-8",
       {"\xC3"
        "a\xA4"},
       false,
       true,
       {0, 'a', 0}},
      {"bytes as they stand without utf-8", {"\xC3\xA4\x81"}, true, false, {0xC3, 0xA4, 0x81}},
      {"pipe: escape and delete are plain bytes",
       {"\x1B[A\x7F"},
       false,
       false,
       {27, '[', 'A', 0x7F}},
      {"pipe: LF is Enter", {"J\n"}, false, false, {'J', 13}},
  };
  for (const Case& c : cases) {
    Bursts bursts(c.bursts);
    const KeyBytes in = bursts.source();
    std::vector<int> keys;
    // The cap ends the loop when a decoder keeps giving keys without taking bytes.
    while (!bursts.done() && keys.size() < 20) {
      keys.push_back(decodeKey(in, c.terminal, c.utf8));
    }
    EXPECT_EQ(keys, c.keys) << c.name;
    EXPECT_EQ(decodeKey(in, c.terminal, c.utf8), 13) << c.name << ": end of the input";
  }
}

}  // namespace
}  // namespace jubilot::platform

namespace jubilot::platform {
namespace {

TEST(LocaleName, TellsUtf8ByTheFirstVariableSet) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", true},
      {nullptr, nullptr, "de_DE.utf8", true},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "de_DE.UTF-8@euro", true},
      {nullptr, nullptr, "de_DE.ISO-8859-1", false},
      {nullptr, nullptr, "de_DE", false},
      {nullptr, nullptr, nullptr, false},
      {"C", nullptr, "de_DE.UTF-8", false},  // LC_ALL wins
      {"", "de_DE.UTF-8", "C", true},        // an empty one does not count
      {nullptr, "POSIX", "de_DE.UTF-8", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(localeNameIsUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

// With the run's signal handling, a write past a file size limit (ulimit
// -f) fails like one to a full disk, and the run goes on to its own stop;
// by default the signal would end the process at once. A child process
// shows it, so that the handlers of the test process stay as they are.
TEST(SignalHandlers, AFileSizeLimitMakesAWriteFailInsteadOfEndingTheRun) {
  jubilot::testing::ScopedTempDir dir;
  dir.write("BIG.TXT", "");
  const int fd = ::open(dir.file("BIG.TXT").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  for (const bool installed : {false, true}) {
    SCOPED_TRACE(installed);
    const pid_t child = ::fork();
    if (child == 0) {
      // A signal ignored in the parent stays ignored in the child, so the default is restored
      // first; else the case without handlers might not be killed.
      std::signal(SIGXFSZ, SIG_DFL);
      if (installed) {
        installSignalHandlers();
      }
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = 10;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const char bytes[20] = {};
      // The write starts exactly at the limit of 10, so not one byte fits and it fails with EFBIG;
      // from offset 0 it would write 10 bytes and report a short count instead.
      const bool failed = ::pwrite(fd, bytes, sizeof bytes, 10) < 0 && errno == EFBIG;
      ::_exit(failed ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (installed) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    }
  }
  ::close(fd);
}

}  // namespace
}  // namespace jubilot::platform
