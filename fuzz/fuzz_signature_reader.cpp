// Feeds arbitrary bytes to the signature reader as its file, then draws
// signatures for a few mails. A stop with one of the reader's exit codes is a
// valid outcome; a crash, a sanitizer report or a table that breaks the
// reader's rules is a finding.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "output/signature_file.h"
#include "platform/stop.h"

using namespace jubilot;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp("fuzz-sig");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::startRun("JUBILOT.SIG", data, size);
  try {
    readSignatures();
    fuzz::require(runState.signatureCount == signatureBlocks.size());
    std::size_t longest = 0;
    for (const SignatureBlock& block : signatureBlocks) {
      longest = block.lines.size() > longest ? block.lines.size() : longest;
      for (const TextLine& line : block.lines) {
        fuzz::require(fuzz::isTemplateLine(line.text));
      }
    }
    for (int mail = 0; mail < 3; ++mail) {
      TextList body;
      appendSignature(body);
      fuzz::require(body.size() <= longest);
    }
  } catch (const platform::RunStopped& stopped) {
    fuzz::require(stopped.exitCode == 18 || stopped.exitCode == 6);
  }
  freeAllTables();
  return 0;
}
