#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/file_io.h"
#include "platform/memory_files.h"
#include "platform/stop.h"

namespace jubilot::platform {
namespace {

// A name with a-z as A-Z: the key under which names that differ only in
// case meet.
std::string folded(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return key;
}

// A directory's entries as last read, by folded name (the first in byte
// order of those that fold alike), and the change time of the directory
// then. While the directory shows the same change time, nothing was added
// to it or taken from it, so the listing answers without reading it again.
struct Listing {
  struct timespec changed {};
  std::unordered_map<std::string, std::string> byFolded;
};

std::unordered_map<std::string, Listing>& listings() {
  static std::unordered_map<std::string, Listing> kept;
  return kept;
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The listing of `dir`, read again when the directory changed since; none
// when it cannot be read.
const Listing* listingOf(const std::string& dir) {
  const char* const name = dir.empty() ? "." : dir.c_str();
  struct stat st {};
  if (::stat(name, &st) != 0) {
    return nullptr;
  }
  auto& kept = listings();
  const auto found = kept.find(dir);
  if (found != kept.end() && sameTime(found->second.changed, st.st_mtim)) {
    return &found->second;
  }
  DIR* d = ::opendir(name);
  if (d == nullptr) {
    return nullptr;
  }
  Listing listing;
  listing.changed = st.st_mtim;
  while (const struct dirent* e = ::readdir(d)) {
    const std::string_view entry(e->d_name);
    auto [at, added] = listing.byFolded.try_emplace(folded(entry), entry);
    if (!added && entry < at->second) {
      at->second = std::string(entry);
    }
  }
  ::closedir(d);
  return &(kept[dir] = std::move(listing));
}

// The entry of `dir` whose name equals `name` but for the case of a-z; the
// first in byte order when there are several.
std::optional<std::string> findEntry(const std::string& dir, std::string_view name) {
  const Listing* listing = listingOf(dir);
  if (listing == nullptr) {
    return std::nullopt;
  }
  const auto found = listing->byFolded.find(folded(name));
  if (found == listing->byFolded.end()) {
    return std::nullopt;
  }
  return found->second;
}

}  // namespace

std::string resolvePath(std::string_view path) {
  std::string given(path);
  if (given.empty() || io::existsExactly(given)) {
    return given;
  }
  // Mostly a new name, or one in other letters, in a directory that is
  // there as given: then only the last name needs looking up.
  const std::size_t slash = given.rfind('/');
  if (slash != std::string::npos && slash + 1 < given.size()) {
    std::string dir = given.substr(0, slash + 1);
    const std::string_view last = std::string_view(given).substr(slash + 1);
    if (last != "." && last != ".." && io::existsExactly(dir)) {
      const std::optional<std::string> found = findEntry(dir, last);
      return found ? dir + *found : given;
    }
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

void noteNewEntry(const std::string& real) {
  const std::size_t slash = real.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : real.substr(0, slash + 1);
  const auto found = listings().find(dir);
  struct stat st {};
  if (found == listings().end() || ::stat(dir.empty() ? "." : dir.c_str(), &st) != 0) {
    return;
  }
  const std::string_view name = std::string_view(real).substr(dir.size());
  auto [at, added] = found->second.byFolded.try_emplace(folded(name), name);
  if (!added && name < at->second) {
    at->second = std::string(name);
  }
  found->second.changed = st.st_mtim;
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
