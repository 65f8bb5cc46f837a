/*
 * Checks the box database reader against files built in memory and, where present, against
 * CrossPoint's own. Most tests describe a file in a BoxDbLayout, have boxDbBytes turn it into
 * bytes, load those and compare header values, field positions or records. Damaged files come from
 * changing the layout, or from cutting or patching the finished bytes. Where whole files are
 * walked, readAll makes the calls in the order the reader needs: find the field, seek to the first
 * record, then read as many times as the header says.
 */
#include "output/box_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/support/box_db_writer.h"
#include "tests/support/scoped_temp_dir.h"

namespace jubilot {
namespace {

using testing::boxDbBytes;
using testing::BoxDbLayout;
using testing::boxRecord;
using testing::standardBoxFields;

// What one readBoxRecord call gave. The name is taken out at once because the next read overwrites
// the shared buffer.
struct ReadBox {
  int result;
  bool deleted;
  std::string name;
};

// Every record the header announces, as the reader gives it.
std::vector<ReadBox> readAll(BoxDb& db) {
  std::vector<ReadBox> out;
  std::vector<char> buffer(8192);
  // May be nullptr when the layout has no such field; the records then get an empty name. Reading
  // records does not touch db.fields, so the pointer holds for the whole loop.
  const BoxDbField* name = findBoxField(db, "BOXNAME");
  seekFirstBoxRecord(db);
  // The loop follows the header's count and does not stop at a short record, so a count that is
  // too high shows up as further results.
  for (std::uint32_t i = 0; i < db.recordCount; ++i) {
    // Starts as true so that a reader which failed to set it would show up as a deleted record.
    bool deleted = true;
    const int result = readBoxRecord(db, buffer, deleted);
    // The span is limited to the record size, so field reads cannot reach the rest of the
    // 8192-byte buffer. This relies on record sizes of at most 8192.
    const std::span<const char> record(buffer.data(), db.recordSize);
    out.push_back({result, deleted, name ? boxFieldText(*name, record).str() : ""});
  }
  return out;
}

TEST(BoxDatabase, LoadsHeaderAndComputesFieldPositions) {
  BoxDbLayout layout;
  layout.fields = standardBoxFields();
  layout.records = {boxRecord("ZBOX", "HMUSTER", "ZBOX", 2)};
  BoxDb db;
  ASSERT_EQ(loadBoxDb(db, boxDbBytes(layout)), BOX_DB_OK);
  EXPECT_EQ(db.recordCount, 1u);
  ASSERT_EQ(db.fields.size(), 12u);
  // The leading 1 is the deletion mark, the other terms are the twelve field widths in descriptor
  // order; together 284 bytes.
  EXPECT_EQ(db.recordSize, 1 + 4 + 24 + 10 + 40 + 12 + 2 + 33 + 50 + 1 + 30 + 70 + 7);
  // With no offset set in the layout, the first record follows the field table directly, at 448.
  // Other tests build on this.
  EXPECT_EQ(db.firstRecordOffset, 64 + 12 * 32);
  struct Expect {
    const char* name;
    std::uint32_t position;
    std::uint16_t width;
  };
  // Positions are running sums of the widths: BOXNAME starts at 1 + 4 = 5 and ends at 29, a field
  // of 10 bytes follows, so USERNAME starts at 39. ZULETZT at 277 with 7 bytes ends at 284, the
  // record size.
  const Expect expected[] = {{"NUMMER", 1, 4},      {"BOXNAME", 5, 24},     {"USERNAME", 39, 40},
                             {"DATEINAME", 79, 12}, {"NETZTYP", 91, 2},     {"REALNAME", 126, 50},
                             {"SCRIPT", 176, 1},    {"POINTNAME", 177, 30}, {"DOMAIN", 207, 70},
                             {"ZULETZT", 277, 7}};
  for (const Expect& e : expected) {
    const BoxDbField* field = findBoxField(db, e.name);
    ASSERT_NE(field, nullptr) << e.name;
    EXPECT_EQ(field->position, e.position) << e.name;
    EXPECT_EQ(field->width, e.width) << e.name;
  }
}

TEST(BoxDatabase, FindsFieldsByTheWholeNameAndTheLastDescriptorWins) {
  BoxDbLayout layout;
  // BOXNAME stands twice with different widths, so position and width tell which descriptor was
  // found. The second one starts at 1 + 10 + 5 = 16.
  layout.fields = {{"BOXNAME", 10}, {"BOXNAMEX", 5}, {"BOXNAME", 20}, {"Domain", 3}};
  BoxDb db;
  ASSERT_EQ(loadBoxDb(db, boxDbBytes(layout)), BOX_DB_OK);
  const BoxDbField* box = findBoxField(db, "BOXNAME");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->position, 16u);
  EXPECT_EQ(box->width, 20);
  // A shortened name, other letter case, an empty name and a name longer than the stored one must
  // all miss; a prefix comparison would wrongly accept some of them.
  for (const char* absent : {"BOXNAM", "boxname", "DOMAIN", "", "BOXNAMEXY"}) {
    EXPECT_EQ(findBoxField(db, absent), nullptr) << absent;
  }
  ASSERT_NE(findBoxField(db, "Domain"), nullptr);
}

TEST(BoxDatabase, ReadsNPlusOneDescriptorsFromTheLowByteOfTheFieldCount) {
  BoxDbLayout layout;
  layout.fields = {{"A", 1}, {"B", 2}, {"C", 3}};
  // Taken as a full 16-bit number, 0x0101 would ask for 258 descriptors, far more than the file
  // has, and loading would fail.
  layout.fieldCountValue = 0x0101;  // low byte 1: descriptors A and B
  BoxDb db;
  ASSERT_EQ(loadBoxDb(db, boxDbBytes(layout)), BOX_DB_OK);
  ASSERT_EQ(db.fields.size(), 2u);
  EXPECT_EQ(findBoxField(db, "C"), nullptr);
  EXPECT_EQ(findBoxField(db, "B")->position, 2u);
}

TEST(BoxDatabase, RejectsWrongIdentificationAndCutHeaders) {
  BoxDbLayout good;
  good.fields = standardBoxFields();
  const std::string bytes = boxDbBytes(good);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // These variants differ from the good file in the identification alone, so a rejection can have
  // no other cause. The explicit length 4 makes the string take in the 1Ah byte.
  BoxDbLayout wrongId = good;
  wrongId.identification = std::string("DB2\x1A", 4);
  BoxDbLayout noCtrlZ = good;
  noCtrlZ.identification = "DB1 ";
  BoxDbLayout lowerCase = good;
  lowerCase.identification = std::string("db1\x1A", 4);
  // The cut cases sit one byte below each limit: 63 of 64 header bytes, and 447 of the 448 bytes
  // that header and twelve descriptors take.
  const Case cases[] = {
      {"empty", ""},
      {"three bytes", "DB1"},
      {"wrong identification", boxDbBytes(wrongId)},
      {"blank for Ctrl-Z", boxDbBytes(noCtrlZ)},
      {"lower case", boxDbBytes(lowerCase)},
      {"header cut", bytes.substr(0, 63)},
      {"field table cut", bytes.substr(0, 64 + 12 * 32 - 1)},
  };
  for (const Case& c : cases) {
    BoxDb db;
    EXPECT_EQ(loadBoxDb(db, c.bytes), BOX_DB_BAD_FORMAT) << c.what;
    // A failed load must leave the database closed, with neither fields nor file content kept.
    EXPECT_TRUE(db.fields.empty()) << c.what;
    EXPECT_TRUE(db.bytes.empty()) << c.what;
  }
  BoxDb db;
  // The counterpart to the last case: exactly 448 bytes are enough, since a file without records
  // is valid.
  EXPECT_EQ(loadBoxDb(db, bytes.substr(0, 64 + 12 * 32)), BOX_DB_OK);
}

TEST(BoxDatabase, OpensByCaseInsensitiveNameAndReportsMissingFiles) {
  testing::ScopedTempDir dir;
  BoxDb db;
  EXPECT_EQ(openBoxDb(db, dir.file("BOXEN.DB1")), BOX_DB_NOT_FOUND);
  // A directory of the wanted name exists but is no readable database file, so the result is the
  // same as for a missing one.
  dir.makeDir("BOXEN.DB1");
  EXPECT_EQ(openBoxDb(db, dir.file("BOXEN.DB1")), BOX_DB_NOT_FOUND);
  BoxDbLayout layout;
  layout.fields = standardBoxFields();
  layout.records = {boxRecord("ZBOX", "HM", "ZBOX", 2)};
  // Both the directory and the file are written in lower case and opened in upper case, so the
  // whole relative path has to match regardless of case.
  dir.write("sub/boxen.db1", boxDbBytes(layout));
  ASSERT_EQ(openBoxDb(db, dir.file("SUB/BOXEN.DB1")), BOX_DB_OK);
  EXPECT_EQ(db.recordCount, 1u);
  closeBoxDb(db);
  EXPECT_TRUE(db.fields.empty());
  EXPECT_EQ(db.recordCount, 0u);
}

TEST(BoxDatabase, ReadsRecordsInFileOrderWithDeletionMarks) {
  BoxDbLayout layout;
  layout.fields = standardBoxFields();
  layout.records = {boxRecord("A", "u", "A", 2), boxRecord("B", "u", "B", 30),
                  boxRecord("C", "u", "C", 40)};
  layout.records[1].deleted = true;
  // The first record then starts at 465 instead of 448. A reader that worked out the start from
  // the field count would be 17 bytes off and get wrong names.
  layout.firstRecordOffset = 64 + 12 * 32 + 17;  // a gap before the first record
  BoxDb db;
  ASSERT_EQ(loadBoxDb(db, boxDbBytes(layout)), BOX_DB_OK);
  // The deleted record in the middle is still returned, with its name and result BOX_DB_OK;
  // skipping it is left to the caller.
  const auto boxes = readAll(db);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].name, "A");
  EXPECT_FALSE(boxes[0].deleted);
  EXPECT_EQ(boxes[1].name, "B");
  EXPECT_TRUE(boxes[1].deleted);
  EXPECT_EQ(boxes[2].name, "C");
  EXPECT_FALSE(boxes[2].deleted);
  for (const ReadBox& b : boxes) {
    EXPECT_EQ(b.result, BOX_DB_OK);
  }
}

TEST(BoxDatabase, OnlyMarkOneMeansDeleted) {
  BoxDbLayout layout;
  layout.fields = standardBoxFields();
  layout.records = {boxRecord("A", "u", "A", 2)};
  std::string bytes = boxDbBytes(layout);
  // Byte 0 of the first record, as this layout has no gap after its twelve descriptors.
  const std::size_t mark = 64 + 12 * 32;
  // 2 and 0xFF are there to show that the mark is compared with 1 and not merely tested for being
  // non-zero.
  for (const int value : {0, 1, 2, 0xFF}) {
    bytes[mark] = static_cast<char>(value);
    BoxDb db;
    ASSERT_EQ(loadBoxDb(db, bytes), BOX_DB_OK);
    EXPECT_EQ(readAll(db)[0].deleted, value == 1) << value;
  }
}

TEST(BoxDatabase, ReadsExactlyTheHeadersRecordCountAndReportsAShortLastRecord) {
  BoxDbLayout layout;
  layout.fields = standardBoxFields();
  for (const char* name : {"A", "B", "C", "D", "E"}) {
    layout.records.push_back(boxRecord(name, "u", name, 2));
  }
  // The file holds five records but announces three; the two further ones must stay unread.
  layout.recordCount = 3;
  BoxDb db;
  ASSERT_EQ(loadBoxDb(db, boxDbBytes(layout)), BOX_DB_OK);
  auto boxes = readAll(db);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].name, "C");

  // The same db is loaded again without closing it, as loading drops the former content itself.
  layout.recordCount = 0;
  ASSERT_EQ(loadBoxDb(db, boxDbBytes(layout)), BOX_DB_OK);
  EXPECT_TRUE(readAll(db).empty());

  layout.recordCount = 7;  // two more than the file holds
  layout.cutBytes = 10;    // and the fifth one cut short
  ASSERT_EQ(loadBoxDb(db, boxDbBytes(layout)), BOX_DB_OK);
  boxes = readAll(db);
  ASSERT_EQ(boxes.size(), 7u);
  // Five records of 284 bytes less 10 leave 274 bytes for the fifth, so the first four are whole
  // and the fifth is short. The sixth and seventh begin beyond the end and are short with no bytes
  // at all.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(boxes[i].result, BOX_DB_OK) << i;
  }
  for (std::size_t i = 4; i < 7; ++i) {
    EXPECT_EQ(boxes[i].result, BOX_DB_SHORT_RECORD) << i;
  }
  // BOXNAME takes bytes 5 to 28 of the record, well within the 274 that are left. The names of the
  // last two are not checked: nothing is copied for them, so the buffer keeps its earlier content.
  EXPECT_EQ(boxes[4].name, "E");  // the bytes that are there were read
  EXPECT_FALSE(boxes[5].deleted);
}

TEST(BoxDatabase, NeverReadsARecordLargerThanTheBuffer) {
  BoxDbLayout layout;
  layout.fields = {{"BOXNAME", 100}};
  layout.records = {boxRecord("A", "u", "A", 2)};
  BoxDb db;
  ASSERT_EQ(loadBoxDb(db, boxDbBytes(layout)), BOX_DB_OK);
  // The record is 1 + 100 = 101 bytes, one more than this buffer. The fill of 'x' shows whether
  // anything was written.
  std::vector<char> small(100, 'x');
  bool deleted = true;
  EXPECT_EQ(readBoxRecord(db, small, deleted), BOX_DB_BUFFER_TOO_SMALL);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(small[0], 'x');
  std::vector<char> fits(101);
  // The refused read left the position where it was, so this one gets the first record and not the
  // one after it.
  EXPECT_EQ(readBoxRecord(db, fits, deleted), BOX_DB_OK);
  EXPECT_EQ(boxFieldText(db.fields[0], fits).str(), "A");
}

TEST(BoxDatabase, FieldValuesStayInsideTheFieldAndTheRecord) {
  // Record bytes: mark, then a field of width 4 at 1, one of width 0 at 5,
  // one of width 3 at 5.
  const BoxDbField four{"T", 4, 1};
  // Shares position 5 with the next field, because a field of width 0 takes no room in the record.
  const BoxDbField none{"Z", 0, 5};
  const BoxDbField three{"R", 3, 5};
  struct Case {
    std::string record;
    const BoxDbField* field;
    const char* text;
    std::uint8_t byte;
  };
  // The records hold NUL bytes, so their lengths are given explicitly. The literals are split
  // after the length byte because a, b and c are hex digits and would otherwise be read as part of
  // the \x escape. In the fifth case the field at 5 has 2 of its 3 bytes left in the record; one
  // is the length byte, so the stated length 5 is limited to the single character Y, while
  // boxFieldByte still gives the raw 5.
  const Case cases[] = {
      {std::string("\0\x03"
                   "abcXY",
                   7),
       &four, "abc", 3},
      {std::string("\0\x09"
                   "abcXY",
                   7),
       &four, "abc", 9},  // length beyond the field
      {std::string("\0\x00"
                   "abcXY",
                   7),
       &four, "", 0},
      {std::string("\0\x03"
                   "abcXY",
                   7),
       &none, "", 0},
      {std::string("\0\x03"
                   "abc\x05Y",
                   7),
       &three, "Y", 5},  // record ends inside the field
      {std::string("\0\x03"
                   "ab",
                   4),
       &three, "", 0},  // field wholly outside
  };
  for (const Case& c : cases) {
    const std::span<const char> record(c.record.data(), c.record.size());
    EXPECT_EQ(boxFieldText(*c.field, record).str(), c.text) << c.field->name.str();
    EXPECT_EQ(boxFieldByte(*c.field, record), c.byte) << c.field->name.str();
  }
  BoxDb db;
  // fieldInsideRecord looks at nothing but the record size, so an otherwise empty database will
  // do.
  db.recordSize = 8;
  // The values are name, width, position. 1 + 7 = 8 just fits and 1 + 8 = 9 does not; a field of
  // width 0 may start right at the end.
  EXPECT_TRUE(fieldInsideRecord(db, BoxDbField{"A", 7, 1}));
  EXPECT_FALSE(fieldInsideRecord(db, BoxDbField{"A", 8, 1}));
  EXPECT_TRUE(fieldInsideRecord(db, BoxDbField{"A", 0, 8}));
  EXPECT_FALSE(fieldInsideRecord(db, BoxDbField{"A", 0xFFFF, 0xFFFFFFFF}));
}

// CrossPoint's own files: two layouts holding the same six records.
TEST(BoxDatabase, ReadsCrossPointsOwnDatabases) {
  // The fixture files may be absent, in which case the test is skipped instead of failing.
  if (!std::filesystem::exists(testing::CROSSPOINT_FIXTURES)) {
    GTEST_SKIP() << "no CrossPoint fixtures";
  }
  struct Box {
    const char* box;
    const char* user;
    const char* file;
    const char* real;
    const char* point;
    const char* domain;
    std::uint8_t netType;
    std::uint8_t script;
    bool deleted;
  };
  // In file order, since the records are read one after the other and compared by turn. OLDBOX
  // carries the deletion mark, yet its fields are still expected to be readable.
  const Box expected[] = {
      {"ZBOX", "HMUSTER", "ZBOX", "Hans Muster", "HMPOINT", ".do.main", 2, 0, false},
      {"ZALIAS", "HMUSTER", "ZALIAS", "Hans Muster", "HMPOINT", ".do.main", 2, 4, false},
      {"2:240/5", "Hans Muster", "02400005", "Hans Muster", "7", "", 30, 0, false},
      {"UUBOX", "hmuster", "UUBOX", "Hans Muster", "hmpoint", ".example.org", 40, 0, false},
      {"MAGIC", "HMUSTER", "MAGIC", "Hans Muster", "HMPOINT", ".mnet", 3, 0, false},
      {"OLDBOX", "HMUSTER", "OLDBOX", "Hans Muster", "HMPOINT", ".do.main", 2, 0, true},
  };
  struct Layout {
    const char* file;
    std::size_t fields;
    std::uint16_t recordSize;
    std::uint16_t firstRecord;
  };
  // The first-record offsets agree with the field counts: 64 + 16 * 32 = 576 and 64 + 11 * 32 =
  // 416.
  for (const Layout& layout :
       {Layout{"BOXEN.DB1", 16, 473, 576}, Layout{"BOXEN-UPGRADED.DB1", 11, 248, 416}}) {
    BoxDb db;
    ASSERT_EQ(openBoxDb(db, std::string(testing::CROSSPOINT_FIXTURES) + layout.file), BOX_DB_OK)
        << layout.file;
    EXPECT_EQ(db.fields.size(), layout.fields) << layout.file;
    EXPECT_EQ(db.recordSize, layout.recordSize) << layout.file;
    EXPECT_EQ(db.firstRecordOffset, layout.firstRecord) << layout.file;
    ASSERT_EQ(db.recordCount, 6u) << layout.file;
    std::vector<char> buffer(8192);
    seekFirstBoxRecord(db);
    for (const Box& e : expected) {
      bool deleted = false;
      ASSERT_EQ(readBoxRecord(db, buffer, deleted), BOX_DB_OK) << layout.file << " " << e.box;
      const std::span<const char> record(buffer.data(), db.recordSize);
      // Looks the field up by name for the record at hand, as the two layouts differ in fields and
      // record size and fixed positions would not serve both.
      const auto text = [&](const char* name) {
        return boxFieldText(*findBoxField(db, name), record).str();
      };
      EXPECT_EQ(deleted, e.deleted) << e.box;
      EXPECT_EQ(text("BOXNAME"), e.box);
      EXPECT_EQ(text("USERNAME"), e.user) << e.box;
      EXPECT_EQ(text("DATEINAME"), e.file) << e.box;
      EXPECT_EQ(text("REALNAME"), e.real) << e.box;
      EXPECT_EQ(text("POINTNAME"), e.point) << e.box;
      EXPECT_EQ(text("DOMAIN"), e.domain) << e.box;
      EXPECT_EQ(boxFieldByte(*findBoxField(db, "NETZTYP"), record), e.netType) << e.box;
      EXPECT_EQ(boxFieldByte(*findBoxField(db, "SCRIPT"), record), e.script) << e.box;
    }
    closeBoxDb(db);
  }
}

}  // namespace
}  // namespace jubilot
