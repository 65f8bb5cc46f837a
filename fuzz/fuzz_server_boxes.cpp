// Feeds arbitrary bytes to CrossPoint's configuration and box database as
// the box step reads them, for a few servers of a DAT file. A stop with one
// of the step's exit codes is a valid outcome; a crash, a sanitizer report,
// a read outside the file or a server left incomplete is a finding.
//
// The first two bytes give the length of XPOINT2.CFG; the rest after it is
// BOXEN.DB1.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/tables.h"
#include "fuzz_support.h"
#include "output/server_boxes.h"
#include "platform/stop.h"
#include "state/settings.h"

using namespace jubilot;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp("fuzz-server-boxes");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const fuzz::TwoParts input = fuzz::splitTwoParts(data, size);
  fuzz::startRun("XPOINT2.CFG", input.head);
  fuzz::serveFile("BOXEN.DB1", input.tail);
  settings.xpPath = fuzz::scratchDir();
  for (const char* name : {"ZBOX", "2:240/5", "", "zbox"}) {
    insertServer(servers, newServer(name), InsertMode::AtEnd);
  }
  try {
    readServerBoxes();
    fuzz::require(defaultBox.has_value() && defaultFidoBox.has_value());
    fuzz::require(servers.size() == 4);
    if (defaultFidoBox->name.empty()) {
      fuzz::require(defaultFidoBox->netType == NET_TYPE_FIDO);
    }
  } catch (const platform::RunStopped& stopped) {
    fuzz::require(stopped.exitCode == 1 || stopped.exitCode == 6 || stopped.exitCode == 100);
  }
  freeAllTables();
  return 0;
}
