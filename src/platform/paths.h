// Paths as DOS names them: without regard to letter case.
//
// Paths use "/". A path that does not exist exactly is resolved component
// by component against the directory entries without regard to the case of
// a-z; the first match in byte order wins. Every file call of this folder
// resolves its paths that way, and its messages name the path as the
// caller gave it. A file that is created gets the name as the caller
// spells it, unless a file whose name differs only in case exists: then
// that one is the file.
#pragma once

#include <string>
#include <string_view>

namespace jubilot::platform {

// The path as it is found on disk, or, for a missing file, its existing
// leading directories as found plus the rest as given.
std::string resolvePath(std::string_view path);

// True when the path names a file (anything but a directory), whether it
// can be read or not.
bool fileExists(std::string_view path);
// True when the path names a directory that can be entered.
bool directoryExists(std::string_view path);

// Tells the case-blind lookup that the program itself has just made the
// file `real` (as resolvePath gave it), so that a directory the lookup
// keeps a listing of need not be read again for it: a directory is read
// once and kept while its change time shows that nobody else changed it
// (the program's own new files in AUTOEXEC would otherwise have it read
// again for every mail).
void noteNewEntry(const std::string& real);

// Deletes the file; a missing file is not an error. A failure stops the
// run with exit code 101 and "Fehler: Schreibfehler bei " + path.
void removeFile(std::string_view path);

}  // namespace jubilot::platform
