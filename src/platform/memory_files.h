// Files served from memory instead of the disk, so that the fuzz targets
// can feed the readers at full speed: while a path is registered (exactly
// as the readers spell it), reading it gives the bytes, and the existence
// test sees a file. Writing and deleting still go to the disk. A file
// opened from memory must be closed before the serving stops.
#pragma once

#include <string>
#include <string_view>

namespace jubilot::platform {

void serveFromMemory(std::string_view path, std::string bytes);
void stopServingFromMemory();

// The bytes served under exactly this path, or nullptr; for the readers of
// this folder.
const std::string* memoryFile(std::string_view path);

}  // namespace jubilot::platform
