// Rewriting one of the program's own files (the DAT file, the log, the
// history file), or writing a whole file for another program (a calendar
// export), so that it is never absent or half written.
#pragma once

#include <string_view>

namespace jubilot::platform {

// Gives the file at `path` the content `bytes` so that at every moment the
// old or the new content stands complete under that name: the bytes go to
// `workPath` and are flushed to the disk; `backupPath` is deleted and made
// the old file again (a hard link, or a copy where links are not possible);
// then the work file is renamed over the file in one step. The new file
// keeps the old one's permission bits. When `path` is a symbolic link (into
// a synced folder, say), the link stays and its target is replaced: the
// work file is then written beside the target, under the work file's name.
// When any of this fails, the work file is removed, the file keeps its old
// content, and the run stops with exit code 101 and "Fehler:
// Schreibfehler bei " + the path that failed. A missing file gets no
// backup. The caller holds the run lock, so the work file is its own.
void replaceFile(std::string_view path, std::string_view bytes, std::string_view workPath,
                 std::string_view backupPath);

// The same without a backup: the file at `path` gets the content `bytes`
// whole or keeps its old one, through the work file `workPath`, which must
// lie in the same directory. Every failure (a missing directory, a
// directory at `path`, a full disk) removes the work file and stops the run
// with exit code 101 and "Fehler: Schreibfehler bei " + `path`.
void writeWholeFile(std::string_view path, std::string_view bytes, std::string_view workPath);

}  // namespace jubilot::platform
