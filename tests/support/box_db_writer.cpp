#include "tests/support/box_db_writer.h"

#include <algorithm>
#include <stdexcept>

namespace jubilot::testing {
namespace {

void put16(std::string& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  put16(bytes, at, value & 0xFFFF);
  put16(bytes, at + 2, value >> 16);
}

bool hasField(const BoxDbSpec& spec, const std::string& name) {
  return std::any_of(spec.fields.begin(), spec.fields.end(),
                     [&name](const BoxFieldSpec& f) { return f.name == name; });
}

// Start of the next not yet used descriptor called `name`.
std::size_t claimField(const BoxDbSpec& spec, const std::string& name, std::vector<bool>& used) {
  std::size_t position = 1;
  for (std::size_t i = 0; i < spec.fields.size(); ++i) {
    if (spec.fields[i].name == name && !used[i]) {
      used[i] = true;
      return position;
    }
    position += spec.fields[i].width;
  }
  throw std::invalid_argument("no free field " + name);
}

}  // namespace

std::vector<BoxFieldSpec> standardBoxFields() {
  return {{"NUMMER", 4},     {"BOXNAME", 24},   {"PASSWORT", 10},  {"USERNAME", 40},
          {"DATEINAME", 12}, {"NETZTYP", 2},    {"BEMERKUNG", 33}, {"REALNAME", 50},
          {"SCRIPT", 1},     {"POINTNAME", 30}, {"DOMAIN", 70},    {"ZULETZT", 7}};
}

BoxRecordSpec boxRecord(const std::string& name, const std::string& user,
                        const std::string& fileName, std::uint8_t netType, std::uint8_t script) {
  BoxRecordSpec record;
  record.texts = {{"BOXNAME", name},          {"USERNAME", user},
                  {"DATEINAME", fileName},    {"REALNAME", "Real " + user},
                  {"POINTNAME", "Pt" + name}, {"DOMAIN", ".dom." + name},
                  {"PASSWORT", "geheim"},     {"BEMERKUNG", "Bemerkung"}};
  record.numbers = {{"NETZTYP", netType}, {"SCRIPT", script}, {"ZULETZT", 0xFF}};
  return record;
}

std::string boxDbBytes(const BoxDbSpec& spec) {
  std::uint32_t widths = 0;
  for (const BoxFieldSpec& field : spec.fields) {
    widths += field.width;
  }
  const std::size_t descriptors = std::max<std::size_t>(spec.fields.size(), 1);
  const std::uint16_t recordSize = spec.recordSize.value_or(static_cast<std::uint16_t>(1 + widths));
  const std::uint16_t firstRecord =
      spec.firstRecordOffset.value_or(static_cast<std::uint16_t>(64 + 32 * descriptors));

  std::string bytes(64 + 32 * descriptors, '\0');
  bytes.replace(0, spec.identification.size(), spec.identification);
  put32(bytes, 4, spec.recordCount.value_or(static_cast<std::uint32_t>(spec.records.size())));
  put16(bytes, 32, spec.fieldCountValue.value_or(static_cast<std::uint16_t>(descriptors - 1)));
  put16(bytes, 34, recordSize);
  put16(bytes, 36, firstRecord);
  for (std::size_t i = 0; i < spec.fields.size(); ++i) {
    const std::string& name = spec.fields[i].name;
    const std::size_t at = 64 + 32 * i;
    bytes[at] = static_cast<char>(name.size());
    bytes.replace(at + 1, name.size(), name);
    put16(bytes, at + 16, spec.fields[i].width);
  }
  bytes.resize(firstRecord, '\0');

  const std::size_t recordBytes = std::max<std::size_t>(recordSize, 1 + widths);
  for (const BoxRecordSpec& record : spec.records) {
    std::string data(recordBytes, '\0');
    data[0] = static_cast<char>(record.deleted ? 1 : 0);
    std::vector<bool> used(spec.fields.size(), false);
    for (const auto& [name, text] : record.texts) {
      if (!hasField(spec, name)) {
        continue;  // a layout without this field
      }
      const std::size_t at = claimField(spec, name, used);
      data[at] = static_cast<char>(text.size());
      data.replace(at + 1, text.size(), text);
    }
    std::fill(used.begin(), used.end(), false);
    for (const auto& [name, value] : record.numbers) {
      if (!hasField(spec, name)) {
        continue;
      }
      data[claimField(spec, name, used)] = static_cast<char>(value);
    }
    data.resize(recordSize);
    bytes += data;
  }
  bytes.resize(bytes.size() - std::min(spec.cutBytes, bytes.size()));
  return bytes;
}

}  // namespace jubilot::testing
