// CrossPoint's box database BOXEN.DB1: a binary file of fixed-length
// records, read-only.
//
// Layout (numbers little-endian): a 64-byte header ("DB1" and 1Ah, the
// record count at 4, the field count value n at 32 of which only the low
// byte counts, the record size at 34, the offset of the first record at
// 36), then n + 1 field descriptors of 32 bytes (a counted name of at most
// 15 characters, the field width at 16). A field's place in a record is
// computed: the first field begins at byte 1, each further one where the
// previous one ends. Byte 0 of a record is its deletion mark (1: deleted).
// Text fields hold a counted string; numeric fields are read by their
// first byte.
//
// `BoxDb` is one open database; the reader holds the whole file in memory
// and never reads past it or past a caller's buffer. Result codes are those
// below. Nothing here ends the run except a read error of the platform
// layer after the file was opened (exit code 100).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace jubilot {

// Results of openBoxDb and readBoxRecord.
inline constexpr int BOX_DB_OK = 0;
inline constexpr int BOX_DB_NOT_FOUND = 2;  // the file is missing or cannot be opened
inline constexpr int BOX_DB_BAD_FORMAT =
    100;  // wrong identification, header or field table cut short
inline constexpr int BOX_DB_SHORT_RECORD = 200;      // fewer bytes left than the record size
inline constexpr int BOX_DB_BUFFER_TOO_SMALL = 300;  // the record does not fit the buffer

struct BoxDbField {
  Text name;
  std::uint16_t width = 0;
  std::uint32_t position = 0;  // first byte inside the record
};

struct BoxDb {
  std::string bytes;  // the whole file
  std::uint32_t recordCount = 0;
  std::uint16_t recordSize = 0;
  std::uint16_t firstRecordOffset = 0;
  std::vector<BoxDbField> fields;
  std::size_t readPosition = 0;
};

// Opens the database at `path` (case-insensitive name) and loads header
// and field table. BOX_DB_OK, BOX_DB_NOT_FOUND or BOX_DB_BAD_FORMAT; on
// failure `db` is left closed.
int openBoxDb(BoxDb& db, std::string_view path);
// The same for a file content already in memory.
int loadBoxDb(BoxDb& db, std::string bytes);

// Positions at the first record (the header's first-record offset).
void seekFirstBoxRecord(BoxDb& db);

// Reads the next record into the start of `buffer` and tells whether its
// deletion mark is set. BOX_DB_OK; BOX_DB_SHORT_RECORD when the file ends
// within the record (the bytes there are copied, the position moves on by
// a record); BOX_DB_BUFFER_TOO_SMALL when the record size exceeds the
// buffer (nothing is read, the position stays).
int readBoxRecord(BoxDb& db, std::span<char> buffer, bool& deleted);

// The descriptor with exactly this name (letter case included); the last
// one when several carry it; nullptr when none does.
const BoxDbField* findBoxField(const BoxDb& db, std::string_view name);

// True when the field lies wholly inside a record of the database.
bool fieldInsideRecord(const BoxDb& db, const BoxDbField& field);

// The counted string at the start of the field in `record`; its length is
// limited to the field (width - 1 characters) and to the record.
Text boxFieldText(const BoxDbField& field, std::span<const char> record);
// The first byte of the field in `record`; 0 for a field of width 0 or one
// outside the record.
std::uint8_t boxFieldByte(const BoxDbField& field, std::span<const char> record);

// Frees the field table and closes the database.
void closeBoxDb(BoxDb& db);

}  // namespace jubilot
