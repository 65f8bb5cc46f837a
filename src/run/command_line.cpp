/*
 * Turns the arguments into fields of the global settings and prints the usage text.
 * parseCommandLine handles the two GNU forms itself and passes the rest to parseArgument, which
 * tries the table of whole switches first and then the prefixes that carry a parameter. Settings
 * take effect argument by argument, so a later switch overrides an earlier one, and those before a
 * bad argument are already set when the run stops.
 */
#include "run/command_line.h"

#include <array>

#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

// Umlauts are single bytes of the DOS code page, here \x81 for "ü", not UTF-8.
constexpr std::string_view BAD_OPTION = "Fehler: ung\x81ltige Option: ";
constexpr std::string_view BAD_SWITCH = "Fehler: ung\x81ltiger Schalter: /";
constexpr std::string_view BAD_ADD = "Fehler: /ADD: Parameterformat falsch";
constexpr std::string_view BAD_DAYS = "Fehler: /D: Parameterformat falsch";
constexpr std::string_view BAD_LOG_DAYS = "Fehler: /L: Parameterformat falsch";
constexpr std::string_view BAD_ICS = "Fehler: /ICS: Parameterformat falsch";
constexpr std::string_view BAD_VCF = "Fehler: /VCF: Parameterformat falsch";
constexpr std::string_view LONG_HELP = "--help";
constexpr std::string_view LONG_VERSION = "--version";

// The size must match the list: too small does not compile, too large prints extra blank lines. A
// literal is split after \x81 where "ber" follows, because a hex escape would swallow the "b" and
// "e" as further digits.
constexpr std::array<std::string_view, 31> USAGE_LINES = {
    "",
    "Aufruf:    JUBILOT [/V] [/R|/RM] [/Q] [/ADD:puffer.ext] [/H]",
    "                   [/C] [/INI:inifile.ext] [/D:Tage] [/B] [/P]",
    "                   [/S] [/SL] [/SI] [/I] [/L:Tage] [/AL|/DL]",
    "",
    "Parameter: /V    Verbose Mode    Anzeige der Termine",
    "           /R    Report          Erzeugt einen Report",
    "           /RM   Report/Mail     Report nur dann, wenn Mails erzeugt wurden",
    "           /Q    Quiet           Keine Bildschirmausgabe",
    "           /ADD: Add             Termin aus Puffer hinzuf\x81gen",
    "           /H /? Help            Hilfe",
    "           /C    Compact         DAT-Datei reorganisieren",
    "           /INI: INI-File        INI-Datei inifile.ext benutzen",
    "           /D:   Days            Bei /V, /AL, /DL nur Termine innerhalb einer",
    "                                 gewissen Anzahl von Tagen anzeigen",
    "           /B    Batch Mode      Nicht auf Benutzereingaben warten",
    "           /P    Page Mode       Bei Seitenwechsel auf Tastendruck warten",
    "           /S    Sort            Daten beim Einlesen sortieren",
    "           /SL   Sort Last Name  Sortieren nach Nachname (funktioniert",
    "                                 nur bei FTN-Realname-Netzen)",
    "           /SI   Sort Invers     Invers sortieren",
    "           /I    Info            Informationen \x81" "ber Konfiguration anzeigen",
    "           /L:   Log cut         Logeintr\x84ge \x84lter als \"Tage\" l\x94schen",
    "                                 (0=unendlich)",
    "           /AL   Age List        Altersliste anzeigen (kompakter als /V)",
    "           /DL   Date List       Datumsliste anzeigen (kompakter als /V)",
    "           /FC0  FidoCheck       FTN-Adresscheck f\x81r alle DAT-Eintr\x84ge:",
    "                                 0: nur Fehler anzeigen",
    "           /FC1  FidoCheck       1: Warnungen und Fehler anzeigen",
    "           /FC2  FidoCheck       2: alles anzeigen",
    "",
};

// The switches beyond the DOS program's, which --help lists after its usage
// text.
constexpr std::array<std::string_view, 5> MORE_USAGE_LINES = {
    "           /VCF:datei vCard      Geburts- und Hochzeitstage aus",
    "                                 vCard-Datei in DAT-Datei \x81" "bernehmen",
    "           /ICS:datei iCalendar  Alle Termine als iCalendar-Datei datei",
    "                                 schreiben (und sonst nichts)",
    "",
};

// The switches that are recognised only when the whole switch equals them,
// in the order they are tested.
enum class Whole { V, R, RM, Q, C, B, P, S, SL, SI, I, AL, DL, FC0, FC1, FC2, H, QUESTION };
struct WholeSwitch {
  std::string_view name;
  Whole kind;
};
// Names are in capitals, because they are compared with the upper-cased switch. A new one needs
// its Whole value, its case in applyWhole and a larger array size.
constexpr std::array<WholeSwitch, 18> WHOLE_SWITCHES = {{
    {"V", Whole::V},     {"R", Whole::R},     {"RM", Whole::RM},   {"Q", Whole::Q},
    {"C", Whole::C},     {"B", Whole::B},     {"P", Whole::P},     {"S", Whole::S},
    {"SL", Whole::SL},   {"SI", Whole::SI},   {"I", Whole::I},     {"AL", Whole::AL},
    {"DL", Whole::DL},   {"FC0", Whole::FC0}, {"FC1", Whole::FC1}, {"FC2", Whole::FC2},
    {"H", Whole::H},     {"?", Whole::QUESTION},
}};

// Switches set fields and do not clear them, so repeating one changes nothing. /AL and /DL share
// listKind, where the last one given stays.
void applyWhole(Whole kind) {
  switch (kind) {
    case Whole::V: settings.verbose = true; break;
    case Whole::R: settings.report = true; break;
    case Whole::RM:
      settings.report = true;
      settings.reportOnlyWithMail = true;
      break;
    case Whole::Q: settings.quiet = true; break;
    case Whole::C: settings.compact = true; break;
    case Whole::B: settings.batch = true; break;
    case Whole::P: settings.pageMode = true; break;
    case Whole::S: settings.sort = true; break;
    case Whole::SL: settings.sortLastName = true; break;
    case Whole::SI: settings.sortInverse = true; break;
    case Whole::I: settings.info = true; break;
    case Whole::AL: settings.listKind = ListKind::AgeList; break;
    case Whole::DL: settings.listKind = ListKind::DateList; break;
    // The level is one more than the digit in the switch: /FC0 sets 1, /FC2 sets 3.
    case Whole::FC0: settings.ftnCheckLevel = 1; break;
    case Whole::FC1: settings.ftnCheckLevel = 2; break;
    case Whole::FC2: settings.ftnCheckLevel = 3; break;
    case Whole::H:
    case Whole::QUESTION: settings.help = true; break;
  }
}

// substr stops at the end of s, so an s shorter than the prefix simply compares unequal.
bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Tests on the upper-cased copy but takes paths from the argument as typed. Positions found in one
// are used in the other, so both must have the same length.
void parseArgument(std::string_view argument, CommandLineFlags& flags) {
  const Text upper = upperCopy(argument);
  if (upper.size() < 2 || (upper[0] != '/' && upper[0] != '-')) {
    fatalError(14, BAD_OPTION + upper);
  }
  // A view into `upper`, valid only while that copy lives.
  const std::string_view sw = upper.view().substr(1);
  // The parameters keep the letter case in which they were typed.
  const std::string_view typed = argument.substr(1);
  for (const WholeSwitch& w : WHOLE_SWITCHES) {
    if (sw == w.name) {
      applyWhole(w.kind);
      return;
    }
  }
  // "ADD", "VCF" and "ICS" count as their switch with anything after them;
  // without the colon (and, but for /ADD:, without a path) the run stops.
  const auto pathOf = [&](std::size_t shortest, std::string_view bad) {
    // The length is checked first, so sw[3] exists. With 4, "ADD:" passes with an empty path; with
    // 5, "VCF:" is refused and "VCF:x" passes.
    if (sw.size() < shortest || sw[3] != ':') {
      fatalError(15, bad);
    }
    return std::string(typed.substr(4));
  };
  if (startsWith(sw, "ADD")) {
    settings.addBufferFile = pathOf(4, BAD_ADD);
    settings.addMode = true;
    return;
  }
  if (startsWith(sw, "VCF")) {
    settings.vcfFile = pathOf(5, BAD_VCF);
    settings.vcfMode = true;
    return;
  }
  if (startsWith(sw, "ICS")) {
    settings.icsFile = pathOf(5, BAD_ICS);
    return;
  }
  // The colon is part of the prefix here, as for D: and L:, so "/INI" without it falls through to
  // the unknown switch, code 14, and not to 15.
  if (startsWith(sw, "INI:")) {
    const std::string_view path = typed.substr(4);
    // Drops the directory: "C:\TOOLS\MY.INI" leaves "MY.INI".
    settings.iniFileName = path.substr(splitFileName(path).nameStart);
    return;
  }
  if (startsWith(sw, "D:")) {
    if (sw.size() == 2) {
      fatalError(15, BAD_DAYS);
    }
    // Text that is no number counts as 0, and larger values are held at 65535, which still fits
    // the 16-bit field: "99999" gives 65535.
    const std::int32_t days =
        readDecimal(sw.substr(2), DecimalForm::Digits, Overflow::Clamp, 0, 65535).value_or(0);
    // A range of 0 days is raised to 1, so both "/D:0" and "/D:abc" give 1.
    settings.listDays = static_cast<std::uint16_t>(days == 0 ? 1 : days);
    flags.daysGiven = true;
    return;
  }
  if (startsWith(sw, "L:")) {
    if (sw.size() == 2) {
      fatalError(15, BAD_LOG_DAYS);
    }
    // Here 0 stays as it is, since the usage text gives it the meaning "unlimited".
    settings.logKeepDays = static_cast<std::uint16_t>(
        readDecimal(sw.substr(2), DecimalForm::Digits, Overflow::Clamp, 0, 65535).value_or(0));
    flags.logDaysGiven = true;
    return;
  }
  // Shows the upper-cased switch behind a "/", even when it was typed with "-": "-xyz" is reported
  // as "/XYZ".
  fatalError(14, BAD_SWITCH + Text(sw));
}

}  // namespace

CommandLineFlags parseCommandLine(const std::vector<std::string_view>& arguments) {
  CommandLineFlags flags;
  for (const std::string_view argument : arguments) {
    // Compared before parseArgument, which would see the switch "-HELP" and stop with code 14. The
    // comparison is exact, so "--HELP" does end that way.
    if (argument == LONG_HELP) {
      flags.request = LongRequest::Help;
      break;
    }
    if (argument == LONG_VERSION) {
      flags.request = LongRequest::Version;
      break;
    }
    parseArgument(argument, flags);
  }
  return flags;
}

void printUsage(bool withMoreSwitches) {
  // Paging is forced on for the usage text whether or not /P was given, and the user's own choice
  // is put back at the end.
  const bool pageMode = settings.pageMode;
  settings.pageMode = true;
  // One counter runs through both lists, so the page count carries on from the first into the
  // second.
  int counter = 0;
  for (const std::string_view line : USAGE_LINES) {
    printPagedLine(line, counter);
  }
  if (withMoreSwitches) {
    for (const std::string_view line : MORE_USAGE_LINES) {
      printPagedLine(line, counter);
    }
  }
  settings.pageMode = pageMode;
}

}  // namespace jubilot
