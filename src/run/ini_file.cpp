/*
 * Reads INI text into a list of sections and keys, looks values up in it and carries them into the
 * shared settings object. applyIniFile drives the work: it settles the file name, loads the store
 * once, then checks paths and files and takes over the preferences. The lookup gives empty text
 * both for an absent key and for one without a value, so callers treat the two alike. The summary
 * functions read only settings and never the store, so they show the final state once applyIniFile
 * has run.
 */
#include "run/ini_file.h"

#include "platform/paths.h"
#include "platform/reading.h"
#include "platform/system.h"
#include "state/file_names.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"
#include "support/system_name.h"

namespace jubilot {
namespace {

// The comparison is exact and parseIniLines keeps the letter case of values, so "ja" counts as no.
bool isYes(std::string_view value) {
  return value == "1" || value == "JA" || value == "YES";
}

// Cuts a physical line down to its significant part.
Text significantPart(const Text& line) {
  std::string_view s = line.view();
  // Without a match find gives npos and substr keeps the whole line. Trimming comes last, so the
  // blanks before a comment go too: "DAT=a.dat ; old" ends as "DAT=a.dat", and a line holding only
  // a comment becomes empty.
  s = s.substr(0, s.find(';'));
  s = s.substr(0, s.find('#'));
  return Text(trimmedView(s));
}

// Brings a section name into the form parseIniLines stores, so that both "files" and "[Files]"
// become "[FILES]".
Text sectionKey(std::string_view section) {
  Text name = upperCopy(trimmedView(section));
  if (!name.startsWith("[")) {
    name.insert(0, "[");
  }
  if (!name.endsWith("]")) {
    name += ']';
  }
  return name;
}

// `what` brings its own trailing space, since the path follows it directly.
void stopMissing(std::string_view what, std::string_view path) {
  fatalError(1, concat({"Fehler: ", what, path, " nicht gefunden."}));
}

// A missing INI file is what a first run meets: a second line says where
// the files belong.
void stopMissingIni(std::string_view path) {
  std::string userDir = platform::userConfigDir();
  // The fallback is only text for the hint; no file is opened through it.
  if (userDir.empty()) {
    userDir = "~/.config/jubilot/";
  }
  fatalError(1, concat({"Fehler: INI-Datei ", path, " nicht gefunden.\nHinweis: Dateien nach ",
                        userDir, " kopieren oder JUBILOT_DIR auf ihr Verzeichnis setzen."}));
}

void requireOwnFile(const std::string& path, std::string_view what) {
  if (!fileExists(path)) {
    stopMissing(what, path);
  }
}

// The on/off preferences: the INI can only switch on.
void switchOnIfYes(const IniStore& ini, std::string_view key, bool& field) {
  const Text value = iniValue(ini, "PREFERENCES", key);
  if (!value.empty()) {
    field = field || isYes(value);
  }
}

}  // namespace

IniStore parseIniLines(const std::vector<Text>& lines) {
  IniStore store;
  for (const Text& physical : lines) {
    const Text line = significantPart(physical);
    if (line.empty()) {
      continue;
    }
    const Text upper = upperCopy(line);
    // Each header opens a new entry, even when the name occurred before; repeated sections are not
    // merged.
    if (upper.startsWith("[") && upper.endsWith("]")) {
      store.push_back(IniSection{upper, {}});
      continue;
    }
    // store.back() below needs at least one section.
    if (store.empty()) {
      continue;
    }
    // The first "=" splits the line, so "A=b=c" gives the key A and the value "b=c". The position
    // is found in `line` but also applied to `upper`, which relies on upperCopy keeping the
    // length.
    const std::size_t eq = line.find('=');
    if (eq == Text::npos || eq == 0) {
      continue;
    }
    IniKey key;
    key.key = Text(trimmedView(upper.view().substr(0, eq)));
    key.value = Text(trimmedView(line.view().substr(eq + 1)));
    store.back().keys.push_back(std::move(key));
  }
  return store;
}

// A name that already went through here comes back unchanged. loadIni depends on that, as
// applyIniFile hands it a converted name.
std::string iniReadName(std::string_view path) {
  const std::size_t extension = splitFileName(path).extensionStart;
  if (upperCopy(path.substr(extension)) == ".INI") {
    return std::string(path);
  }
  return concat({path.substr(0, extension), ".ini"});
}

IniStore loadIni(std::string_view path) {
  const std::string name = iniReadName(path);
  std::vector<Text> lines;
  // applyIniFile has checked for the file already; this still catches one that disappears between
  // the check and the reading.
  if (platform::readTextLines(name, lines) == platform::ReadStatus::NotFound) {
    stopMissingIni(name);
  }
  return parseIniLines(lines);
}

Text iniValue(const IniStore& store, std::string_view section, std::string_view key) {
  if (section.empty() || key.empty()) {
    return {};
  }
  const Text sectionName = sectionKey(section);
  const Text keyName = upperCopy(trimmedView(key));
  for (const IniSection& s : store) {
    if (s.name == sectionName) {
      for (const IniKey& k : s.keys) {
        if (k.key == keyName) {
          return k.value;
        }
      }
      // The search ends with the first section of that name, so keys in a later one of the same
      // name are not seen.
      return {};
    }
  }
  return {};
}

void applyIniFile(const CommandLineFlags& flags) {
  // The name checked, read and shown is the one of the file that is read,
  // so /INI:MYCONF finds MYCONF.INI and /I names it.
  settings.iniFileName = Text(iniReadName(settings.iniFileName));
  const std::string iniPath = ownFilePath(settings.iniFileName);
  if (!fileExists(iniPath)) {
    stopMissingIni(iniPath);
  }
  const IniStore ini = loadIni(iniPath);

  settings.xpPath = iniValue(ini, "ENVIRONMENT", "XP-PATH").str();
  // The environment variable XP counts only when the INI names no path.
  if (settings.xpPath.empty()) {
    settings.xpPath = platform::environmentVariable("XP").value_or("");
  }
  if (settings.xpPath.empty()) {
    fatalError(2, "Fehler: XP-Pfad nicht konfiguriert.");
  }
  // The slash has to be there before "AUTOEXEC" is appended: "/xp" is checked as "/xp/AUTOEXEC".
  if (!settings.xpPath.ends_with('/')) {
    settings.xpPath += '/';
  }
  if (!directoryExists(settings.xpPath + "AUTOEXEC")) {
    fatalError(3, concat({"Fehler: XP-Pfad ", settings.xpPath,
                          " falsch oder AUTOEXEC Verzeichnis nicht gefunden."}));
  }

  if (const Text dat = iniValue(ini, "FILES", "DAT"); !dat.empty()) {
    settings.datFileName = dat;
  }
  // The check follows the override, so it tests the name the INI gave.
  if (!isImportRun(settings)) {
    requireOwnFile(ownFilePath(settings.datFileName), "Daten ");
  }
  if (const Text cfg = iniValue(ini, "FILES", "CFG"); !cfg.empty()) {
    settings.cfgFileName = cfg;
  }
  requireOwnFile(ownFilePath(settings.cfgFileName), "Konfigurationsdatei ");
  if (const Text sig = iniValue(ini, "FILES", "SIG"); !sig.empty()) {
    settings.sigFileName = sig;
  }
  requireOwnFile(ownFilePath(settings.sigFileName), "Signaturdatei ");

  Text board = iniValue(ini, "PREFERENCES", "REPORT");
  // Both prefix characters are taken off here because they are put back below: "/\xAFTERMINE",
  // "/TERMINE" and "TERMINE" all end as "/\xAFTERMINE".
  if (board.startsWith("/")) {
    board.erase(0, 1);
  }
  if (board.startsWith("\xAF")) {
    board.erase(0, 1);
  }
  if (!board.empty()) {
    settings.reportBoard = board;
  }
  // Runs even when the INI names no board, so the setting must hold the bare name until here. A
  // second call without resetSettings could add the prefix twice.
  settings.reportBoard = "/\xAF" + settings.reportBoard;

  if (const Text user = iniValue(ini, "PREFERENCES", "TERMINKALENDER"); !user.empty()) {
    settings.userName = user;
  }
  // Unlike the switchOnIfYes preferences, this one can also switch off: a value that isn't a yes
  // sets it to false.
  if (const Text check = iniValue(ini, "PREFERENCES", "FIDO_ADDRESS_CHECK"); !check.empty()) {
    settings.fidoAddressCheck = isYes(check);
  }
  if (const Text action = iniValue(ini, "PREFERENCES", "ACTION_CHECK_FAIL"); !action.empty()) {
    if (action == "SEND") {
      settings.checkFailAction = CheckFailAction::Send;
    } else if (action == "QUERY") {
      settings.checkFailAction = CheckFailAction::Query;
    } else if (action == "TRASH") {
      settings.checkFailAction = CheckFailAction::Trash;
    } else {
      fatalError(16, "Fehler: INI: ACTION_CHECK_FAIL: falscher Parameter: " + action);
    }
  }
  switchOnIfYes(ini, "SW_REPORT", settings.report);
  // Switches the report on by itself; SW_REPORT need not be set as well.
  if (isYes(iniValue(ini, "PREFERENCES", "SW_REPORT_MAIL"))) {
    settings.report = true;
    settings.reportOnlyWithMail = true;
  }
  switchOnIfYes(ini, "SW_SORT", settings.sort);
  switchOnIfYes(ini, "SW_SORT_LAST_NAME", settings.sortLastName);
  switchOnIfYes(ini, "SW_SORT_INVERS", settings.sortInverse);
  switchOnIfYes(ini, "SW_INFO", settings.info);
  if (const Text days = iniValue(ini, "PREFERENCES", "SW_DAYS");
      !days.empty() && !flags.daysGiven) {
    // Text that yields no number counts as 0 and ends as 1, while 400 ends as 365. The flag is
    // asked because listDays alone does not show whether the command line set it.
    const std::int32_t n =
        readDecimal(days.view(), DecimalForm::Digits, Overflow::Clamp, 0, 65535).value_or(0);
    settings.listDays = static_cast<std::uint16_t>(n < 1 ? 1 : (n > 365 ? 365 : n));
  }
  if (const Text keep = iniValue(ini, "PREFERENCES", "SW_LOG_HALTEZEIT");
      !keep.empty() && !flags.logDaysGiven) {
    // 0 is a valid result here: runMainSequence then skips cutting the log, and the summary shows
    // "unendlich".
    settings.logKeepDays = static_cast<std::uint16_t>(
        readDecimal(keep.view(), DecimalForm::Digits, Overflow::Clamp, 0, 65535).value_or(0));
  }
  if (const Text origin = iniValue(ini, "PREFERENCES", "FIDO_ORIGIN"); !origin.empty()) {
    settings.fidoOrigin = origin;
  }
  // Set even when empty; configure stops a batch /VCF: run on an empty server.
  settings.vcfServer = iniValue(ini, "PREFERENCES", "VCF_SERVER");
}

std::vector<std::string> configSummaryLines(bool forReport) {
  std::vector<std::string> lines;
  lines.push_back(("Betriebssystem: " + operatingSystemName()).str());
  lines.push_back(concat({"Verwende INI-Datei: ", settings.programDir, settings.iniFileName}));
  lines.push_back(concat({"Verwende DAT-Datei: ", settings.programDir, settings.datFileName}));
  lines.push_back(concat({"Verwende CFG-Datei: ", settings.programDir, settings.cfgFileName}));
  lines.push_back(concat({"Verwende SIG-Datei: ", settings.programDir, settings.sigFileName}));
  lines.push_back(("Report-Brett: " + settings.reportBoard).str());
  if (settings.fidoAddressCheck) {
    lines.push_back("Fido-Adress-Check: EIN");
    Text action = forReport ? "Bei unbekannter Adresse: " : "Bei unbekannter Fido-Adresse: ";
    switch (settings.checkFailAction) {
      case CheckFailAction::Send: action += "trotzdem absenden"; break;
      case CheckFailAction::Query: action += "User fragen"; break;
      case CheckFailAction::Trash: action += "nicht absenden"; break;
    }
    lines.push_back(action.str());
  } else {
    lines.push_back("Fido-Adress-Check: AUS");
  }
  if (settings.report) {
    lines.push_back(settings.reportOnlyWithMail ? "Report erzeugen: nur bei Mail"
                                                : "Report erzeugen: immer");
  } else {
    lines.push_back("Report erzeugen: nie");
  }
  if (settings.sort) {
    Text sort = "Sortieren:";
    if (settings.sortInverse) {
      sort += " invers";
    }
    if (settings.sortLastName) {
      sort += " nach Nachname";
    }
    // "EIN" stands only where no qualifier does; with both set the line reads "Sortieren: invers
    // nach Nachname".
    if (!settings.sortInverse && !settings.sortLastName) {
      sort += " EIN";
    }
    lines.push_back(sort.str());
  } else {
    lines.push_back("Sortieren: AUS");
  }
  if (settings.verbose) {
    lines.push_back(("Verbose Mode: " + numberToText(settings.listDays) + " Tage anzeigen").str());
  }
  if (settings.batch) {
    lines.push_back("Batch Mode: EIN");
  }
  if (settings.logKeepDays == 0) {
    lines.push_back("LOG-Haltezeit: unendlich");
  } else {
    lines.push_back(("LOG-Haltezeit: " + numberToText(settings.logKeepDays) + " Tage").str());
  }
  // The empty line sets the summary off from what follows it on the console or in the report.
  lines.push_back("");
  return lines;
}

void printConfigSummary() {
  for (const std::string& line : configSummaryLines(false)) {
    writeLine(line);
  }
}

}  // namespace jubilot
