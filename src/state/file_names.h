// The names of the program's own files in its program directory, beside
// the DAT, CFG, SIG and INI files whose names the settings hold, and the
// path of such a file. A rewritten file goes to the work file first; the old
// one stays as the backup of its kind.
#pragma once

#include <string>
#include <string_view>

#include "state/settings.h"
#include "support/text.h"

namespace jubilot {

inline constexpr std::string_view LOG_FILE_NAME = "JUBILOT.LOG";
inline constexpr std::string_view HISTORY_FILE_NAME = "JUBILOT.HIS";
inline constexpr std::string_view WORK_FILE_NAME = "JUBILTMP.$$$";
inline constexpr std::string_view LOG_BACKUP_NAME = "JUBILLOG.BAK";
inline constexpr std::string_view DAT_BACKUP_NAME = "JUBILDAT.BAK";
inline constexpr std::string_view HISTORY_BACKUP_NAME = "JUBILHIS.BAK";
// The lock that lets one run at a time work on these files.
inline constexpr std::string_view LOCK_FILE_NAME = "JUBILOT.LCK";

// settings.programDir + name.
inline std::string ownFilePath(std::string_view name) {
  return concat({settings.programDir, name});
}

}  // namespace jubilot
