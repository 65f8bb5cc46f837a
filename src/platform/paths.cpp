#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/file_io.h"
#include "platform/memory_files.h"
#include "platform/stop.h"

namespace jubilot::platform {
namespace {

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

}  // namespace

std::string resolvePath(std::string_view path) {
  std::string given(path);
  if (given.empty() || io::existsExactly(given)) {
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
      if (part != "." && part != ".." && !io::existsExactly(candidate)) {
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

void removeFile(std::string_view path) {
  const std::string real = resolvePath(path);
  // Looked at first: a read-only directory refuses even to delete what is
  // not there.
  if (io::existsExactly(real) && ::unlink(real.c_str()) != 0 && !io::isMissing(errno)) {
    writeFailure(path);
  }
}

}  // namespace jubilot::platform
