// A scratch directory for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace jubilot::testing {

class ScopedTempDir {
 public:
  ScopedTempDir();
  // A scratch directory below `base` instead of the system's temporary
  // directory (another file system, say).
  explicit ScopedTempDir(const std::filesystem::path& base);
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  // The directory path ending in "/".
  const std::string& path() const { return path_; }
  // path() + name.
  std::string file(std::string_view name) const { return path_ + std::string(name); }

  // Writes `bytes` as they stand to path() + name, creating directories.
  void write(std::string_view name, std::string_view bytes) const;
  // The bytes of path() + name; empty when missing.
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;
  void makeDir(std::string_view name) const;
  // The names in the directory path() + name, sorted.
  std::vector<std::string> names(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace jubilot::testing
