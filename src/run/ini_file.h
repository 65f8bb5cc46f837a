// The INI file: a small [section] / key=value reader, and the step that
// takes the CrossPoint path, the file names and the preferences from it.
//
// applyIniFile stops the run on the first failed check:
//   1   "Fehler: INI-Datei ... nicht gefunden." followed by the line
//       "Hinweis: Dateien nach " + userConfigDir() (~/.config/jubilot/ where
//       it is not known) + " kopieren oder JUBILOT_DIR auf ihr Verzeichnis
//       setzen."; the same message, one line, for Daten, Konfigurationsdatei
//       and Signaturdatei
//   2   "Fehler: XP-Pfad nicht konfiguriert."
//   3   "Fehler: XP-Pfad ... falsch oder AUTOEXEC Verzeichnis nicht gefunden."
//   16  "Fehler: INI: ACTION_CHECK_FAIL: falscher Parameter: " + value
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/command_line.h"
#include "support/text.h"

namespace jubilot {

struct IniKey {
  Text key;    // upper-cased
  Text value;  // as in the file
};

struct IniSection {
  Text name;  // the header line upper-cased, brackets included
  std::vector<IniKey> keys;
};

// Sections in file order, each with its keys in file order.
using IniStore = std::vector<IniSection>;

// Builds the store from the lines of an INI file: comments from ";" and then
// "#" are cut, lines trimmed, empty ones skipped; lines before the first
// section and lines without "=" after their first character are ignored.
IniStore parseIniLines(const std::vector<Text>& lines);

// The file actually read for an INI name: its extension replaced by ".ini"
// (appended when there is none); an extension that is ".ini" in any letter
// case stays as written.
std::string iniReadName(std::string_view path);

// Reads the INI file `path` (with its extension replaced). Exit code 1 when
// that file is not there; 100 when it cannot be read.
IniStore loadIni(std::string_view path);

// The value of the first key `key` in the first section `section` (both
// compared upper-cased and trimmed, brackets added when missing); empty when
// there is none.
Text iniValue(const IniStore& store, std::string_view section, std::string_view key);

// The INI step of the configuration: checks the INI, CrossPoint and own
// files and sets the settings from the file. The command line's choices win
// as described in command_line.h. The DAT file need not exist in an import
// run (/ADD:, /VCF:). [PREFERENCES] VCF_SERVER names the server of the
// addresses that /VCF: imports (settings.vcfServer).
void applyIniFile(const CommandLineFlags& flags);

// The configuration summary; `forReport` gives the variant kept in the
// report ("Bei unbekannter Adresse: ", and no "nie" line can occur there).
std::vector<std::string> configSummaryLines(bool forReport);

// Writes the summary to the console.
void printConfigSummary();

}  // namespace jubilot
