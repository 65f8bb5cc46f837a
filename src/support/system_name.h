// The name of the operating system, as the configuration summary and the
// installation notice show it.
#pragma once

#include <cstdint>

#include "support/text.h"

namespace jubilot {

// The name a DOS version answer (major, minor, OEM number) stands for:
// "MS-DOS v6.22", "IBM OS/2 Warp 4", "Win95", "unknown OS (OEM ID=2Ah) v5.0".
Text dosSystemName(std::uint8_t major, std::uint8_t minor, std::uint8_t oem);

// The name of the system this run is on: the kernel's name and release
// ("Linux v6.1"), as there is no DOS version service here.
Text operatingSystemName();

// The start-up step of the support routines: seeds the random generator.
void startSupport();

}  // namespace jubilot
