// The pieces of a nodelist index decoded from bytes, without the disk: the
// header, the net table, the net records and the node and point tables,
// and the fields of a nodelist line.
#include "fido/nodelist_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/nodelist_lookups.h"
#include "tests/support/nodelist_writer.h"

namespace jubilot {
namespace {

using testing::expectFields;
using testing::indexHeaderBytes;

// The file size is passed apart from the bytes, so a case can state a size of its own. Position 99
// is the last one accepted in a file of 100 bytes, and 100 the first one refused.
TEST(NodelistIndexHeader, NeedsSignatureAndANetTableInsideTheFile) {
  struct Case {
    const char* what;
    std::string bytes;
    std::uint64_t size;
    bool valid;
  };
  std::string wrongSignature = indexHeaderBytes(64, 1, 0);
  wrongSignature[3] = ' ';
  const Case cases[] = {
      {"net table behind the header", indexHeaderBytes(64, 3, 70), 100, true},
      {"position at the last byte", indexHeaderBytes(99, 0, 0), 100, true},
      {"position at the end", indexHeaderBytes(100, 0, 0), 100, false},
      {"position beyond the end", indexHeaderBytes(5000, 0, 0), 100, false},
      {"negative position", indexHeaderBytes(-1, 0, 0), 100, false},
      {"wrong signature", wrongSignature, 100, false},
      {"empty file", "", 0, false},
      {"short file with position inside", indexHeaderBytes(6, 0, 0, 8), 8, true},
      {"short file, zero-filled position 0", std::string("IDX\x1A", 4), 4, true},
      {"three bytes of the signature", "IDX", 3, false},
  };
  // The short inputs are decided by the zero filling. Four signature bytes give position 0, and 0
  // < 4 is accepted; "IDX" alone gets a zero in place of 1Ah and is refused. In the 8-byte file
  // the position field is just complete, and 6 < 8 holds.
  for (const Case& c : cases) {
    EXPECT_EQ(parseNodelistIndexHeader(c.bytes, c.size).has_value(), c.valid) << c.what;
  }
  // The count has two different bytes, so a swapped byte order would show as 0x3412. The negative
  // block base passes: the parser judges the signature and the net table position, and a bad base
  // shows up only when a lookup works out where a block lies.
  const auto header = parseNodelistIndexHeader(indexHeaderBytes(64, 0x1234, -20), 100);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->netTablePosition, 64);
  EXPECT_EQ(header->netTableCount, 0x1234);
  EXPECT_EQ(header->blockBase, -20);
}

TEST(NodelistIndexTables, DecodeLittleEndianEntriesAndIgnoreAShortRest) {
  // The helper takes zone before net, the reverse of their order in the file. Zone 65535 and
  // offset -5 pin down unsigned 16-bit and signed 32-bit reading; the 4 bytes of "rest" are less
  // than an entry of 10.
  const std::vector<NetIndexEntry> nets =
      parseNetTable(testing::netIndexEntryBytes(2, 2400, 11, -5) +
                    testing::netIndexEntryBytes(65535, 1, 0, 0x12345678) + "rest");
  ASSERT_EQ(nets.size(), 2u);
  EXPECT_EQ(nets[0].zone, 2);
  EXPECT_EQ(nets[0].net, 2400);
  EXPECT_EQ(nets[0].recordCount, 11);
  EXPECT_EQ(nets[0].blockOffset, -5);
  EXPECT_EQ(nets[1].zone, 65535);
  EXPECT_EQ(nets[1].blockOffset, 0x12345678);

  // The trailing digits are 11 bytes, one short of a record. List number 255 must not turn
  // negative, and node table position -1 is passed on as it stands, since parsing checks no
  // ranges.
  const std::vector<NetRecord> records =
      parseNetRecords(testing::netRecordBytes(2, 240, 8, 3, true, 406) +
                      testing::netRecordBytes(1, 100, 3, 255, false, -1) + "12345678901");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].zone, 2);
  EXPECT_EQ(records[0].net, 240);
  EXPECT_EQ(records[0].nodeCount, 8);
  EXPECT_EQ(records[0].listNumber, 3);
  EXPECT_TRUE(records[0].isPointList());
  EXPECT_EQ(records[0].nodeTablePosition, 406);
  EXPECT_EQ(records[1].listNumber, 255);
  EXPECT_FALSE(records[1].isPointList());
  EXPECT_EQ(records[1].nodeTablePosition, -1);
  // Only bit 0 of the list flags tells a point list.
  EXPECT_FALSE(
      parseNetRecords(std::string(7, '\0') + "\xFE" + std::string(4, '\0')).front().isPointList());

  // An entry with position -1 stays in the decoded table instead of being dropped, so whoever
  // searches the table has to treat a negative position as no entry.
  const std::vector<TableEntry> nodes =
      parseTableEntries(testing::tableEntryBytes(5, 220) + testing::tableEntryBytes(9, -1) + "x");
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].number, 5);
  EXPECT_EQ(nodes[0].position, 220);
  EXPECT_EQ(nodes[1].position, -1);
}

struct LineCase {
  const char* what;
  std::string bytes;
  const char* system;
  const char* location;
  const char* sysop;
  const char* phone;
  std::uint16_t baud;
  const char* flags;
};

// The text before the first comma and the number behind it are skipped, so the system name is the
// third field. The flags end up one character short of their cut length: 60 F are cut to 40 and
// come out as 39. A trailing comma is the character that goes, so "CM," gives "CM".
TEST(NodelistLine, FieldsUnderscoresAndFlags) {
  const LineCase cases[] = {
      {"a whole line with the next one behind it",
       ",5,Box_F\x81nf,Hamburg,Hans_Muster,49-40-555555,9600,CM,XA,V32B,V42B\r\n,6,Next",
       "Box F\x81nf", "Hamburg", "Hans Muster", "49-40-555555", 9600, "CM,XA,V32B,V42B"},
      {"keyword line", "Host,240,Net_240_Host,Hamburg,Horst_Host,49-40-111111,9600,CM,XA\r\n",
       "Net 240 Host", "Hamburg", "Horst Host", "49-40-111111", 9600, "CM,XA"},
      {"no flags", "Pvt,7,Privat,Hamburg,Petra_Privat,-Unpublished-,9600\r\n", "Privat", "Hamburg",
       "Petra Privat", "-Unpublished-", 9600, ""},
      {"three fields after the number", ",10,Kurz,Hamburg,Karl_Kurz\r\n", "Kurz", "Hamburg",
       "Karl Kurz", "", 0, ""},
      {"one field after the number", ",11,Ganz_Kurz\r\n", "Ganz Kurz", "", "", "", 0, ""},
      {"nothing after the number", ",12\r\n", "", "", "", "", 0, ""},
      {"no second comma", "Zone\r\n", "", "", "", "", 0, ""},
      {"empty line", "\r\n,5,A,B,C,D,300\r\n", "", "", "", "", 0, ""},
      {"nothing read", "", "", "", "", "", 0, ""},
      {"line ending in a comma", ",1,A,B,C,D,300,CM,\r\n", "A", "B", "C", "D", 300, "CM"},
      {"line ending in a comma after the baud", ",1,A,B,C,D,300,\r\n", "A", "B", "C", "D", 300, ""},
      {"empty fields", ",1,,,,,,\r\n", "", "", "", "", 0, ""},
      {"baud not a number", ",1,A,B,C,D,96OO,CM\r\n", "A", "B", "C", "D", 0, "CM"},
      {"baud above 65535 is clamped", ",1,A,B,C,D,99999\r\n", "A", "B", "C", "D", 65535, ""},
      {"negative baud is clamped", ",1,A,B,C,D,-300\r\n", "A", "B", "C", "D", 0, ""},
      {"underscores in the flags", ",1,A,B,C,D,300,U_ENC,XA\r\n", "A", "B", "C", "D", 300,
       "U ENC,XA"},
      {"a lone LF does not end the line", ",1,A,B,C\nD,E,300\r\n", "A", "B", "C\nD", "E", 300, ""},
      {"fields cut to their lengths",
       ",1," + std::string(45, 's') + "," + std::string(41, 'l') + "," + std::string(50, 'n') +
           "," + std::string(31, '9') + ",300," + std::string(60, 'F') + "\r\n",
       "ssssssssssssssssssssssssssssssssssssssss", "llllllllllllllllllllllllllllllllllllllll",
       "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "999999999999999999999999999999", 300,
       "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
  };
  for (const LineCase& c : cases) {
    const NodelistEntry entry = parseNodelistLine(c.bytes);
    // Even an empty line counts as found, because the parser does not judge the content.
    EXPECT_TRUE(entry.found) << c.what;
    expectFields(entry, c.what, c.system, c.location, c.sysop, c.phone, c.baud, c.flags);
  }
}

TEST(NodelistLine, A255ByteLineWithoutCrIsTheWholeLine) {
  // 255 bytes and no CR: no room is left for the closing comma, so the
  // last flag loses its last character instead.
  const std::string line = ",1,A,B,C,D,300," + std::string(240, 'X');
  // The part before the flags is 15 bytes, and 15 + 240 = 255, the most that a lookup reads of a
  // line. The check guards that sum when the prefix is edited.
  ASSERT_EQ(line.size(), 255u);
  const NodelistEntry entry = parseNodelistLine(line);
  EXPECT_EQ(entry.sysopName.str(), "C");
  EXPECT_EQ(entry.flags.str(), std::string(39, 'X'));
  // With a short flags field the comma fits and is removed again.
  EXPECT_EQ(parseNodelistLine(",1,A,B,C,D,300,CM,XA").flags.str(), "CM,XA");
}

}  // namespace
}  // namespace jubilot
