// Builds box database files (BOXEN.DB1) for tests: any field layout, extra
// fields, deleted records, a header that lies about counts and sizes, a
// file cut short.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace jubilot::testing {

// Files written by CrossPoint itself (box databases, XPOINT2.CFG, a FIDO
// tree). Tests that read them skip when the folder is absent.
inline constexpr const char* CROSSPOINT_FIXTURES = "/work/shared/fixtures/crosspoint/";

// Files written by OpenXP on Linux (boxen.db1 with the EMAIL field,
// xpoint2.cfg; see the README.md there), in ../shared/fixtures/openxp/
// beside the source tree; the path ends in "/". Tests that read them skip
// when the folder is absent.
std::string openXpFixtures();

struct BoxFieldLayout {
  std::string name;
  std::uint16_t width = 0;
};

// One record. Each text is written as a counted string, each number as the
// first byte of its field; a name given twice fills the next descriptor of
// that name, so duplicate descriptors can hold different values.
struct BoxRecordLayout {
  bool deleted = false;
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<std::pair<std::string, std::uint8_t>> numbers;
};

struct BoxDbLayout {
  std::vector<BoxFieldLayout> fields;
  std::vector<BoxRecordLayout> records;
  // Header values; by default those that fit the fields and records.
  std::optional<std::uint32_t> recordCount;
  std::optional<std::uint16_t> recordSize;
  std::optional<std::uint16_t> firstRecordOffset;
  std::optional<std::uint16_t> fieldCountValue;  // n for n + 1 descriptors
  std::string identification = std::string("DB1\x1A", 4);
  std::size_t cutBytes = 0;  // bytes left off at the end of the file
};

// The eight fields the program reads, with other fields between them and
// widths unlike CrossPoint's.
std::vector<BoxFieldLayout> standardBoxFields();

// A record of standardBoxFields() for the box `name`.
BoxRecordLayout boxRecord(const std::string& name, const std::string& user,
                        const std::string& fileName, std::uint8_t netType, std::uint8_t script = 0);

// The file content.
std::string boxDbBytes(const BoxDbLayout& layout);

}  // namespace jubilot::testing
