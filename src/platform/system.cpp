/*
 * Answers questions about the host from the environment, /proc, uname and the clock. The directory
 * functions return paths ending in "/", so callers append a file name directly. The random numbers
 * come from one generator shared by the process, which seedRandom sets and randomBelow advances.
 */
#include "platform/system.h"

#include <sys/time.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <utility>

#include "platform/paths.h"

namespace jubilot::platform {
namespace {

// Until seedRandom runs, the generator has the library's fixed default seed and gives the same
// sequence in each run.
std::mt19937& generator() {
  static std::mt19937 g;
  return g;
}

// An empty name becomes "/", the root.
std::string withSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') {
    dir += '/';
  }
  return dir;
}

std::string executableDir() {
  std::string dir;
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) {
    // readlink writes no terminating zero, so the length comes from n.
    dir.assign(buf, static_cast<std::size_t>(n));
    dir.erase(dir.rfind('/') + 1);
  }
  return withSlash(std::move(dir));
}

const char* setAndNotEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::string userConfigDir() {
  if (const char* config = setAndNotEmpty("XDG_CONFIG_HOME")) {
    return withSlash(config) + "jubilot/";
  }
  if (const char* home = setAndNotEmpty("HOME")) {
    return withSlash(home) + ".config/jubilot/";
  }
  return {};
}

std::string programDir(std::string_view iniName) {
  if (const char* env = setAndNotEmpty("JUBILOT_DIR")) {
    return withSlash(env);
  }
  std::string dir = executableDir();
  if (!fileExists(dir + std::string(iniName))) {
    const std::string user = userConfigDir();
    if (!user.empty() && fileExists(user + std::string(iniName))) {
      return user;
    }
  }
  return dir;
}

std::optional<std::string> environmentVariable(const char* name) {
  if (const char* v = std::getenv(name)) {
    return std::string(v);
  }
  return std::nullopt;
}

std::string hostSystemName() {
  struct utsname u {};
  if (::uname(&u) != 0) {
    return "unknown OS";
  }
  std::string release = u.release;
  const std::size_t first = release.find('.');
  if (first != std::string::npos) {
    // "6.1.0-18" has its second "." at index 3 and is cut to "6.1"; a release with fewer dots
    // stays whole.
    const std::size_t second = release.find('.', first + 1);
    if (second != std::string::npos) {
      release.erase(second);
    }
  }
  return std::string(u.sysname) + " v" + release;
}

void seedRandom() {
  struct timeval tv {};
  ::gettimeofday(&tv, nullptr);
  generator().seed(static_cast<std::mt19937::result_type>(tv.tv_sec * 1000003 + tv.tv_usec));
}

unsigned randomBelow(unsigned n) {
  // n must be at least 1: for 0, n - 1 wraps round to the largest unsigned value.
  std::uniform_int_distribution<unsigned> dist(0, n - 1);
  return dist(generator());
}

}  // namespace jubilot::platform
