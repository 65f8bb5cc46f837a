/*
 * Builds the bytes of a box database in memory from a layout description, for use in tests. The
 * result is a 64-byte header, one 32-byte descriptor per field and then the records. Values the
 * layout leaves open are derived from its fields and records; those it sets go into the header as
 * given, so an image can contradict itself on purpose.
 */
#include "tests/support/box_db_writer.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace jubilot::testing {
namespace {

// Stores the low byte first, so 0x1234 becomes 34 12. The two bytes must already exist, as nothing
// is appended.
void put16(std::string& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  put16(bytes, at, value & 0xFFFF);
  put16(bytes, at + 2, value >> 16);
}

bool hasField(const BoxDbLayout& layout, const std::string& name) {
  return std::any_of(layout.fields.begin(), layout.fields.end(),
                     [&name](const BoxFieldLayout& f) { return f.name == name; });
}

// Start of the next not yet used descriptor called `name`.
std::size_t claimField(const BoxDbLayout& layout, const std::string& name, std::vector<bool>& used) {
  // Position 0 holds the deleted mark, so fields start at 1. With the standard fields, BOXNAME
  // follows the 4 bytes of NUMMER and lies at 5.
  std::size_t position = 1;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    if (layout.fields[i].name == name && !used[i]) {
      used[i] = true;
      return position;
    }
    position += layout.fields[i].width;
  }
  // Also reached when a record names a field more often than the layout has descriptors for it.
  throw std::invalid_argument("no free field " + name);
}

}  // namespace

// Climbs three levels from __FILE__, so moving this source to another depth changes the result.
// The closing slash lets a file name be appended directly.
std::string openXpFixtures() {
  // This file lies in tests/support/ of the source tree.
  const std::filesystem::path sourceDir =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
  return (sourceDir / ".." / "shared" / "fixtures" / "openxp").lexically_normal().string() + "/";
}

// A text field's width includes its length byte, so BOXNAME with 24 holds 23 characters. The
// widths add up to 283, which makes a record of 284 bytes with the deleted mark.
std::vector<BoxFieldLayout> standardBoxFields() {
  return {{"NUMMER", 4},     {"BOXNAME", 24},   {"PASSWORT", 10},  {"USERNAME", 40},
          {"DATEINAME", 12}, {"NETZTYP", 2},    {"BEMERKUNG", 33}, {"REALNAME", 50},
          {"SCRIPT", 1},     {"POINTNAME", 30}, {"DOMAIN", 70},    {"ZULETZT", 7}};
}

BoxRecordLayout boxRecord(const std::string& name, const std::string& user,
                        const std::string& fileName, std::uint8_t netType, std::uint8_t script) {
  BoxRecordLayout record;
  record.texts = {{"BOXNAME", name},          {"USERNAME", user},
                  {"DATEINAME", fileName},    {"REALNAME", "Real " + user},
                  {"POINTNAME", "Pt" + name}, {"DOMAIN", ".dom." + name},
                  {"PASSWORT", "geheim"},     {"BEMERKUNG", "Bemerkung"}};
  record.numbers = {{"NETZTYP", netType}, {"SCRIPT", script}, {"ZULETZT", 0xFF}};
  return record;
}

std::string boxDbBytes(const BoxDbLayout& layout) {
  std::uint32_t widths = 0;
  for (const BoxFieldLayout& field : layout.fields) {
    widths += field.width;
  }
  // An empty field list still gets one zeroed descriptor, which keeps the count below from
  // dropping under 0.
  const std::size_t descriptors = std::max<std::size_t>(layout.fields.size(), 1);
  const std::uint16_t recordSize = layout.recordSize.value_or(static_cast<std::uint16_t>(1 + widths));
  const std::uint16_t firstRecord =
      layout.firstRecordOffset.value_or(static_cast<std::uint16_t>(64 + 32 * descriptors));

  std::string bytes(64 + 32 * descriptors, '\0');
  // Must come before the record count, which overwrites bytes 4 to 7.
  bytes.replace(0, layout.identification.size(), layout.identification);
  put32(bytes, 4, layout.recordCount.value_or(static_cast<std::uint32_t>(layout.records.size())));
  // The header stores the number of descriptors less one: 11 for the twelve standard fields.
  put16(bytes, 32, layout.fieldCountValue.value_or(static_cast<std::uint16_t>(descriptors - 1)));
  put16(bytes, 34, recordSize);
  put16(bytes, 36, firstRecord);
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const std::string& name = layout.fields[i].name;
    const std::size_t at = 64 + 32 * i;
    bytes[at] = static_cast<char>(name.size());
    bytes.replace(at + 1, name.size(), name);
    put16(bytes, at + 16, layout.fields[i].width);
  }
  // Pads or cuts so that the records begin exactly where the header says, even with an offset set
  // by the layout.
  bytes.resize(firstRecord, '\0');

  // Large enough for all fields even if the layout sets a smaller record size; the finished record
  // is cut to that size afterwards.
  const std::size_t recordBytes = std::max<std::size_t>(recordSize, 1 + widths);
  for (const BoxRecordLayout& record : layout.records) {
    std::string data(recordBytes, '\0');
    data[0] = static_cast<char>(record.deleted ? 1 : 0);
    std::vector<bool> used(layout.fields.size(), false);
    for (const auto& [name, text] : record.texts) {
      if (!hasField(layout, name)) {
        continue;  // a layout without this field
      }
      const std::size_t at = claimField(layout, name, used);
      // Length byte first, then the characters; a text may have at most the field's width less
      // one.
      data[at] = static_cast<char>(text.size());
      data.replace(at + 1, text.size(), text);
    }
    // Numbers claim fields afresh, so one with the same name as a text replaces that text's length
    // byte.
    std::fill(used.begin(), used.end(), false);
    for (const auto& [name, value] : record.numbers) {
      if (!hasField(layout, name)) {
        continue;
      }
      // Writes only the first byte of the field: ZULETZT gets 0xFF followed by six zeros.
      data[claimField(layout, name, used)] = static_cast<char>(value);
    }
    data.resize(recordSize);
    bytes += data;
  }
  // The min keeps the subtraction from wrapping; cutting more than there is leaves an empty image.
  bytes.resize(bytes.size() - std::min(layout.cutBytes, bytes.size()));
  return bytes;
}

}  // namespace jubilot::testing
