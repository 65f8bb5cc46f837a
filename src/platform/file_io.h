// The plain file calls that the file sources of this folder share. Each
// retries a call that a signal interrupted and reports a failure by its
// result (and errno), never by stopping the run: the public calls of the
// folder decide which failure ends the run and with which message.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace jubilot::platform::io {

// True when something (a file, a directory, a link, even a dangling one)
// has exactly this name.
bool existsExactly(const std::string& path);

// True for the errors that mean "there is no such file".
bool isMissing(int error);

// open(2) with O_CLOEXEC; -1 on failure.
int openFile(const std::string& path, int flags, mode_t mode = 0644);

// Writes all the bytes in as few writes as the system takes; false when a
// write fails or writes nothing (a full disk, a size limit).
bool writeFully(int fd, std::string_view bytes);

// Replaces `bytes` with everything from `fd` on to its end and closes it;
// stops with exit code 100 and `path` when a read fails.
void readAll(int fd, std::string_view path, std::string& bytes);

// Opens the file (its name resolved as platform/paths.h says) for reading;
// nullopt when it is missing. The one call here that stops the run: with
// exit code 100 when the file is there but cannot be opened.
std::optional<int> openForReading(std::string_view path);

// Cuts the open file back to `size` bytes; quiet, as it is itself the
// undoing of a failure.
void cutBack(int fd, off_t size);

}  // namespace jubilot::platform::io
