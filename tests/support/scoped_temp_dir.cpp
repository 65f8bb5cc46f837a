/*
 * Makes a randomly named folder for a test, gives access to files by name, and deletes the folder
 * with its contents on destruction. The stored path ends in a slash, so names can be appended
 * directly. Setup and listing throw on file system errors, while cleanup ignores them.
 */
#include "tests/support/scoped_temp_dir.h"

#include <algorithm>

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace jubilot::testing {

ScopedTempDir::ScopedTempDir() : ScopedTempDir(std::filesystem::temp_directory_path()) {}

ScopedTempDir::ScopedTempDir(const std::filesystem::path& base) {
  std::random_device rd;
  for (;;) {
    std::ostringstream name;
    name << "jubilot-test-" << std::hex << rd() << rd();
    const std::filesystem::path p = base / name.str();
    // False means the name is already taken, so another is drawn; other failures throw.
    if (std::filesystem::create_directory(p)) {
      path_ = p.string() + "/";
      break;
    }
  }
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  // Without write and search rights for the owner, the folder could not be emptied.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void ScopedTempDir::write(std::string_view name, std::string_view bytes) const {
  const std::filesystem::path p = file(name);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScopedTempDir::read(std::string_view name) const {
  std::ifstream in(file(name), std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScopedTempDir::exists(std::string_view name) const {
  return std::filesystem::exists(file(name));
}

void ScopedTempDir::makeDir(std::string_view name) const {
  std::filesystem::create_directories(file(name));
}

std::vector<std::string> ScopedTempDir::names(std::string_view name) const {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(file(name))) {
    found.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order; sorting lets tests compare whole lists.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace jubilot::testing
