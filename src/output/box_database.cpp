// Reading the box database from its file content.
#include "output/box_database.h"

#include <algorithm>
#include <cstring>

#include "platform/paths.h"
#include "platform/reading.h"
#include "support/binary.h"

namespace jubilot {
namespace {

constexpr std::string_view IDENTIFICATION("DB1\x1A", 4);
constexpr std::size_t HEADER_SIZE = 64;
constexpr std::size_t DESCRIPTOR_SIZE = 32;
// In a descriptor the name length is byte 0, the name starts at byte 1 and the width at byte 16;
// the cap keeps a larger length byte from running into the width.
constexpr std::size_t MAX_FIELD_NAME = 15;

}  // namespace

// A missing file and a failed read give the same result, and in both cases `db` is left empty, not
// with its former content.
int openBoxDb(BoxDb& db, std::string_view path) {
  closeBoxDb(db);
  std::string bytes;
  if (!platform::fileExists(path) ||
      platform::readFileBytes(path, bytes) != platform::ReadStatus::Ok) {
    return BOX_DB_NOT_FOUND;
  }
  return loadBoxDb(db, std::move(bytes));
}

// The result is built in `loaded` and moved into `db` only at the end, so a rejected file leaves
// an empty database, never a half-filled one.
int loadBoxDb(BoxDb& db, std::string bytes) {
  closeBoxDb(db);
  const std::string_view view(bytes);
  if (view.substr(0, IDENTIFICATION.size()) != IDENTIFICATION || view.size() < HEADER_SIZE) {
    return BOX_DB_BAD_FORMAT;
  }
  // The byte holds the count less one: 0 means one descriptor and a file of at least 96 bytes.
  const std::size_t descriptorCount = std::size_t{byteAt(view, 32)} + 1;
  if (view.size() < HEADER_SIZE + descriptorCount * DESCRIPTOR_SIZE) {
    return BOX_DB_BAD_FORMAT;
  }
  BoxDb loaded;
  loaded.recordCount = littleEndian32(view, 4);
  loaded.recordSize = littleEndian16(view, 34);
  loaded.firstRecordOffset = littleEndian16(view, 36);
  // Byte 0 of a record is the deletion mark, so fields start at 1; widths 11 and 2 give positions
  // 1 and 12.
  std::uint32_t position = 1;
  for (std::size_t i = 0; i < descriptorCount; ++i) {
    const std::size_t at = HEADER_SIZE + i * DESCRIPTOR_SIZE;
    const std::size_t nameLength = std::min<std::size_t>(byteAt(view, at), MAX_FIELD_NAME);
    BoxDbField field;
    field.name = Text(view.substr(at + 1, nameLength));
    field.width = littleEndian16(view, at + 16);
    field.position = position;
    position += field.width;
    loaded.fields.push_back(std::move(field));
  }
  // `view` points into `bytes` and must not be used after this move.
  loaded.bytes = std::move(bytes);
  loaded.readPosition = loaded.firstRecordOffset;
  db = std::move(loaded);
  return BOX_DB_OK;
}

void seekFirstBoxRecord(BoxDb& db) {
  db.readPosition = db.firstRecordOffset;
}

// With 12 bytes left of a 20-byte record, 12 are copied, the rest of the buffer stays untouched
// and the result is BOX_DB_SHORT_RECORD.
int readBoxRecord(BoxDb& db, std::span<char> buffer, bool& deleted) {
  deleted = false;
  if (db.recordSize > buffer.size()) {
    return BOX_DB_BUFFER_TOO_SMALL;
  }
  const std::size_t available =
      db.readPosition < db.bytes.size() ? db.bytes.size() - db.readPosition : 0;
  const std::size_t count = std::min<std::size_t>(available, db.recordSize);
  if (count > 0) {
    std::memcpy(buffer.data(), db.bytes.data() + db.readPosition, count);
  }
  deleted = count > 0 && buffer[0] == 1;
  db.readPosition += db.recordSize;
  return count < db.recordSize ? BOX_DB_SHORT_RECORD : BOX_DB_OK;
}

// Searches backwards, so the last of several equal names wins. The pointer refers into `db.fields`
// and ends with them.
const BoxDbField* findBoxField(const BoxDb& db, std::string_view name) {
  for (auto it = db.fields.rbegin(); it != db.fields.rend(); ++it) {
    if (it->name == name) {
      return &*it;
    }
  }
  return nullptr;
}

bool fieldInsideRecord(const BoxDb& db, const BoxDbField& field) {
  // Added in 64 bits so that the sum cannot wrap.
  return std::uint64_t{field.position} + field.width <= db.recordSize;
}

Text boxFieldText(const BoxDbField& field, std::span<const char> record) {
  if (field.width == 0 || field.position >= record.size()) {
    return Text();
  }
  // Both values are at least 1 here, so the subtraction cannot wrap. A width of 11 leaves room for
  // 10 characters, even if the length byte says 200.
  const std::size_t room = std::min<std::size_t>(field.width, record.size() - field.position) - 1;
  const std::size_t length =
      std::min<std::size_t>(static_cast<std::uint8_t>(record[field.position]), room);
  return Text(std::string_view(record.data() + field.position + 1, length));
}

std::uint8_t boxFieldByte(const BoxDbField& field, std::span<const char> record) {
  if (field.width == 0 || field.position >= record.size()) {
    return 0;
  }
  return static_cast<std::uint8_t>(record[field.position]);
}

void closeBoxDb(BoxDb& db) {
  db = BoxDb();
}

}  // namespace jubilot
