#include "platform/shared_library.h"

#include <dlfcn.h>

#include <map>
#include <string>

namespace jubilot::platform {

void* sharedLibraryFunction(const char* soname, const char* name) {
  // Opened libraries by name; nullptr for one that could not be opened.
  static std::map<std::string, void*> opened;
  auto [at, added] = opened.try_emplace(soname, nullptr);
  if (added) {
    at->second = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  }
  return at->second == nullptr ? nullptr : ::dlsym(at->second, name);
}

}  // namespace jubilot::platform
