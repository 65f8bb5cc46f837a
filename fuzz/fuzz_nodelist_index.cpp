// Feeds arbitrary bytes to the nodelist index reader: the input is the
// index file FIDO/nodelist.idx and the text of the lists it points into,
// beside a fixed configuration of a nodelist, a point list and a list whose
// file is missing. Addresses to look up come from the header bytes that
// the reader leaves unread, so the fuzzer can aim at what the index holds.
//
// A lookup may find an entry or not, or stop the run with exit code 100 (a
// part outside its file); the whole-file check may also stop with 17 (the
// index did not open). A crash, a sanitizer report, an entry that breaks
// its field lengths or a nodelist left open is a finding.
//
// Input: two bytes give the length of the list text (modulo what is left),
// the list text follows, the rest is the index.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables.h"
#include "fido/ftn_check.h"
#include "fido/nodelist_config.h"
#include "fuzz_support.h"
#include "platform/stop.h"
#include "state/settings.h"

using namespace jubilot;

namespace {

constexpr std::string_view CONFIG =
    "ListFile=NODELIST.###\r\nNumber=1\r\nFormat=1\r\n\r\n"
    "ListFile=POINTS.PVT\r\nFormat=3\r\n\r\n"
    "ListFile=GONE.LST\r\nFormat=1\r\n";

unsigned number16(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned>(static_cast<std::uint8_t>(bytes[at])) |
         static_cast<unsigned>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
}

// The addresses in the unread part of the header (bytes 14..61): zone,
// net, node and point, two bytes each.
std::vector<std::string> addressesOf(std::string_view index) {
  std::vector<std::string> addresses = {"2:240/5", "2:240/5.7", "1:1/0.1"};
  for (std::size_t at = 14; at + 8 <= index.size() && at + 8 <= 62; at += 8) {
    addresses.push_back(
        std::to_string(number16(index, at)) + ":" + std::to_string(number16(index, at + 2)) + "/" +
        std::to_string(number16(index, at + 4)) + "." + std::to_string(number16(index, at + 6)));
  }
  return addresses;
}

void checkEntry(const NodelistEntry& entry) {
  fuzz::require(entry.systemName.size() <= 40 && entry.location.size() <= 40);
  fuzz::require(entry.sysopName.size() <= 40 && entry.phone.size() <= 30);
  fuzz::require(entry.flags.size() <= 39);
  if (!entry.found) {
    fuzz::require(entry.sysopName.empty() && entry.systemName.empty() && entry.flags.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp("fuzz-nodelist-index");
  std::filesystem::create_directories(fuzz::scratchDir() + "FIDO");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const auto [lists, index] = fuzz::splitTwoParts(data, size);
  fuzz::startRun("FIDO/nodelist.idx", index);
  fuzz::serveFile("FIDO/nodelst.cfg", CONFIG);
  fuzz::serveFile("FIDO/NODELIST.001", lists);
  fuzz::serveFile("FIDO/POINTS.PVT", lists);
  settings.xpPath = fuzz::scratchDir();
  const std::vector<std::string> addresses = addressesOf(index);

  bool opened = false;
  try {
    opened = openNodelist(fuzz::scratchDir());
    if (opened) {
      for (const std::string& address : addresses) {
        for (const LookupMode mode : {LookupMode::NodeOnly, LookupMode::Exact}) {
          const NodelistEntry entry = lookupNode(address, mode);
          checkEntry(entry);
          fuzz::require(mode == LookupMode::Exact || !entry.isPoint);
        }
        checkFtnAddress("Hans Muster@" + address);
      }
    }
  } catch (const platform::RunStopped& stopped) {
    fuzz::require(stopped.exitCode == 100);
  }
  closeNodelist();

  // The whole-file check opens and closes the nodelist itself; it looks up
  // the same addresses once more, so it runs on one input in four (chosen by
  // the second length byte), which keeps the target fast.
  if ((data[1] & 3) != 0) {
    fuzz::require(!nodelist.open);
    freeAllTables();
    return 0;
  }
  ServerRecord server;
  server.name = Text(addresses.back());
  ServerRecord& stored = insertServer(servers, std::move(server), InsertMode::AtEnd);
  for (const std::string& address : addresses) {
    AddressRecord record;
    record.address = "Name@" + address;
    insertAddress(stored.addresses, std::move(record), InsertMode::AtEnd);
  }
  try {
    runFtnCheck(static_cast<int>(data[0] % 3) + 1);
  } catch (const platform::RunStopped& stopped) {
    fuzz::require(stopped.exitCode == 100 || (stopped.exitCode == 17 && !opened));
  }
  fuzz::require(!nodelist.open);
  freeAllTables();
  return 0;
}
