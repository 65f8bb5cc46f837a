/*
 * Holds a process-wide table from exact path to bytes; registering a path again replaces its
 * bytes, and pointers from memoryFile last only until the table is cleared.
 */
#include "platform/memory_files.h"

#include <functional>
#include <map>

namespace jubilot::platform {
namespace {

// The transparent std::less<> lets find take a string_view without building a string.
std::map<std::string, std::string, std::less<>>& memoryFiles() {
  static std::map<std::string, std::string, std::less<>> files;
  return files;
}

}  // namespace

void serveFromMemory(std::string_view path, std::string bytes) {
  memoryFiles()[std::string(path)] = std::move(bytes);
}

void stopServingFromMemory() {
  memoryFiles().clear();
}

const std::string* memoryFile(std::string_view path) {
  const auto& files = memoryFiles();
  if (files.empty()) {
    return nullptr;
  }
  const auto found = files.find(path);
  return found == files.end() ? nullptr : &found->second;
}

}  // namespace jubilot::platform
