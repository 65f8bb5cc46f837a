/*
 * Checks the version rules through a table of answers and expected names, and the running system's
 * name by its shape only, since that text differs from machine to machine. Several rows differ in
 * the OEM number alone, which shows where it decides the name and where it is ignored.
 */
#include "support/system_name.h"

#include <gtest/gtest.h>

namespace jubilot {
namespace {

TEST(DosSystemName, FirstMatchingRuleGivesTheName) {
  struct Case {
    // Plain ints, because a std::uint8_t streamed into the failure message would print as a
    // character; the call below narrows them.
    int major, minor, oem;
    const char* name;
  };
  const Case cases[] = {
      {6, 22, 0xFF, "MS-DOS v6.22"},
      {20, 10, 0x00, "IBM OS/2 v2.10"},
      {20, 0, 0x00, "IBM OS/2 v2.0"},
      {20, 30, 0x00, "IBM OS/2 Warp 3"},
      {20, 40, 0x00, "IBM OS/2 Warp 4"},
      {20, 45, 0x00, "IBM OS/2 v20.45"},
      {10, 2, 0x00, "IBM OS/2 v1.2"},
      {20, 30, 0xFF, "MS-DOS v20.30"},
      {10, 2, 0xFF, "MS-DOS v10.2"},
      {7, 10, 0xFF, "Win95 v7.10"},
      {7, 0, 0x00, "Win95"},
      {7, 0, 0xEE, "Win95"},
      {6, 0, 0x00, "IBM DOS 6.1"},
      {6, 0, 0xFF, "MS-DOS v6.0"},
      {0, 5, 0x00, "MS-DOS 1.5"},
      {5, 0, 0x42, "unknown OS (OEM ID=42h) v5.0"},
      {5, 0, 0x2A, "unknown OS (OEM ID=2Ah) v5.0"},
      {5, 0, 0x03, "unknown OS (OEM ID=03h) v5.0"},
      {3, 30, 0x06, "Hewlett-Packard DOS v3.30"},
      {3, 30, 0x4D, "Hewlett-Packard DOS v3.30"},
      {5, 0, 0x34, "MS Multimedia Systems (Windows/386 device IDs only) v5.0"},
      {5, 0, 0x35, "MS Multimedia Systems (Windows/386 device IDs only) v5.0"},
      {5, 0, 0x00, "IBM DOS v5.0"},
      {5, 0, 0x04, "AT&T DOS v5.0"},
      {7, 1, 0x99, "Win95 v7.1"},
      {6, 0, 0xEE, "DR-DOS v6.0"},
      {6, 0, 0xEF, "Novell DOS v6.0"},
      {4, 1, 0x5E, "RxDOS v4.1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dosSystemName(static_cast<std::uint8_t>(c.major), static_cast<std::uint8_t>(c.minor),
                            static_cast<std::uint8_t>(c.oem))
                  .str(),
              c.name)
        << c.major << "." << c.minor << " " << c.oem;
  }
}

TEST(OperatingSystemName, IsKernelNameWithShortRelease) {
  const Text name = operatingSystemName();
  const std::size_t v = name.find(" v");
  // Has to stop the test here: with npos, v + 2 would wrap round to 1 and the checks below would
  // run on an arbitrary part of the name.
  ASSERT_NE(v, Text::npos) << name.str();
  // The 2 skips the " v" itself, so "Linux v6.1" leaves "6.1".
  const std::string release = name.str().substr(v + 2);
  // At most one "." is left of the release.
  EXPECT_LE(std::count(release.begin(), release.end(), '.'), 1) << name.str();
  EXPECT_FALSE(release.empty());
}

}  // namespace
}  // namespace jubilot
