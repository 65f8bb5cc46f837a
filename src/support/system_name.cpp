/*
 * Turns the three bytes of a DOS version answer into a display name. The rules for OEM number 0
 * are tried first, then those for major 7 and major 0, which ignore the OEM number; what is left
 * gets its name from a table lookup with the version appended. The first match returns, so the
 * order of the rules is part of the result. The name of the running system bypasses all this and
 * comes from the platform layer.
 */
#include "support/system_name.h"

#include <array>
#include <string_view>

#include "platform/system.h"
#include "support/strings.h"

namespace jubilot {
namespace {

struct OemName {
  std::uint8_t oem;
  std::string_view name;
};

constexpr std::array<OemName, 22> OEM_NAMES = {{
    {0x00, "IBM DOS"},
    {0x01, "Compaq DOS"},
    {0x02, "MS Packaged Product"},
    {0x04, "AT&T DOS"},
    {0x05, "ZDS (Zenith Electronics) DOS"},
    {0x06, "Hewlett-Packard DOS"},
    {0x4D, "Hewlett-Packard DOS"},
    {0x07, "ZDS (Groupe Bull) DOS"},
    {0x0D, "Packard-Bell DOS"},
    {0x16, "DEC DOS"},
    {0x23, "Olivetti DOS"},
    {0x28, "Texas Instruments DOS"},
    {0x29, "Toshiba DOS"},
    {0x33, "Novell (Windows/386 device IDs only)"},
    {0x34, "MS Multimedia Systems (Windows/386 device IDs only)"},
    {0x35, "MS Multimedia Systems (Windows/386 device IDs only)"},
    {0x5E, "RxDOS"},
    {0x66, "PhysTechSoft (PTS-DOS)"},
    {0x99, "General Software's Embedded DOS"},
    {0xEE, "DR-DOS"},
    {0xEF, "Novell DOS"},
    {0xFF, "MS-DOS"},
}};

Text oemName(std::uint8_t oem) {
  for (const OemName& o : OEM_NAMES) {
    if (o.oem == oem) {
      return o.name;
    }
  }
  // Two hex digits, so number 3 shows as "03h".
  return "unknown OS (OEM ID=" + numberToText(oem, 16, 2) + "h)";
}

}  // namespace

Text dosSystemName(std::uint8_t major, std::uint8_t minor, std::uint8_t oem) {
  const Text maj = numberToText(major);
  const Text min = numberToText(minor);
  if (oem == 0x00) {
    if (major == 10) {
      return "IBM OS/2 v1." + min;
    }
    if (major == 20) {
      if (minor < 30) {
        return "IBM OS/2 v2." + min;
      }
      if (minor == 30) {
        return "IBM OS/2 Warp 3";
      }
      if (minor == 40) {
        return "IBM OS/2 Warp 4";
      }
      // Other minors keep the full major: 20.45 gives "v20.45", while 20.10 above gives "v2.10".
      return "IBM OS/2 v" + maj + "." + min;
    }
    if (major == 6 && minor == 0) {
      return "IBM DOS 6.1";
    }
  }
  // Must follow the OEM 0 block but precede the table, or 7.0 with EEh would come out as DR-DOS.
  if (major == 7) {
    return minor == 0 ? Text("Win95") : "Win95 v" + maj + "." + min;
  }
  if (major == 0) {
    return "MS-DOS 1." + min;
  }
  return oemName(oem) + " v" + maj + "." + min;
}

Text operatingSystemName() { return platform::hostSystemName(); }

void startSupport() { platform::seedRandom(); }

}  // namespace jubilot
