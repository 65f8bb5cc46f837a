// Feeds arbitrary bytes to the nodelist configuration reader as
// FIDO/nodelst.cfg beside a valid index, then opens the nodelist and names
// its lists. Opening either succeeds with a table that keeps the reader's
// rules or fails; a stop, a crash or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fido/nodelist_config.h"
#include "fuzz_support.h"
#include "platform/stop.h"

using namespace jubilot;

namespace {

// An index with an empty net table: "IDX" 1Ah, net table at 16.
std::string emptyIndex() {
  std::string bytes(64, '\0');
  bytes.replace(0, 4, std::string("IDX\x1A", 4));
  bytes[4] = 16;
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp("fuzz-nodelist-config");
  std::filesystem::create_directories(fuzz::scratchDir() + "FIDO");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::startRun("FIDO/nodelst.cfg", data, size);
  fuzz::serveFile("FIDO/nodelist.idx", emptyIndex());
  try {
    // The index is there and valid: the configuration alone decides, and a
    // file that can be read always opens.
    fuzz::require(openNodelist(fuzz::scratchDir()));
    fuzz::require(nodelist.open && nodelist.lists.size() <= MAX_NODELISTS);
    for (const NodelistConfigEntry& entry : nodelist.lists) {
      fuzz::require(entry.format >= 1 && entry.format <= 5);
      fuzz::require(entry.listFile.size() <= 12 && entry.number <= 999);
    }
    const int count = static_cast<int>(nodelist.lists.size());
    fuzz::require(nodelistFileName(0).empty() && nodelistFileName(count + 1).empty());
    for (int n = 1; n <= count; ++n) {
      const Text name = nodelistFileName(n);
      fuzz::require(name.size() == nodelist.lists[static_cast<std::size_t>(n - 1)].listFile.size());
      fuzz::require(lookupNode("2:240/5.7", LookupMode::Exact).found == false);
    }
  } catch (const platform::RunStopped&) {
    fuzz::require(false);
  }
  closeNodelist();
  fuzz::require(!nodelist.open && nodelist.lists.empty());
  return 0;
}
