// Feeds arbitrary bytes to the vCard import as the file of /VCF:. The
// import must run through without a stop; what it appends must be a DAT
// file that the DAT reader reads without a stop, made only of the import's
// own records, so that no card can put lines of its choosing into the file
// or make later runs stop. A second import of the same file, with the DAT
// file read as a run reads it, must add nothing.
//
// Input: bytes 0 and 1 choose the reference day, bit 0 of byte 0 whether
// the INI file names the server (else the import asks, and every key is
// Enter); the rest is the vCard file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/dat_file.h"
#include "data/tables.h"
#include "fuzz_support.h"
#include "import/vcard_import.h"
#include "platform/paths.h"
#include "platform/reading.h"
#include "platform/stop.h"
#include "state/settings.h"
#include "support/text.h"

namespace {

std::string datBytes(const std::string& path) {
  std::string bytes;
  if (jubilot::platform::readFileBytes(path, bytes) == jubilot::platform::ReadStatus::NotFound) {
    return std::string();
  }
  return bytes;
}

void importWithoutStop() {
  try {
    jubilot::importVCardFile();
  } catch (const jubilot::platform::RunStopped&) {
    jubilot::fuzz::require(false);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jubilot::fuzz::setUp("vcard");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const std::string dir = jubilot::fuzz::scratchDir();
  const std::string dat = dir + "JUBILOT.DAT";
  jubilot::fuzz::startRun("CARDS.VCF", data + 2, size - 2);
  jubilot::settings.vcfMode = true;
  jubilot::settings.batch = true;
  jubilot::settings.today = jubilot::fuzz::referenceDay(data);
  jubilot::settings.vcfFile = dir + "CARDS.VCF";
  jubilot::settings.vcfServer = (data[0] & 1) != 0 ? "FUZZBOX" : "";
  jubilot::platform::removeFile(dat);

  importWithoutStop();

  std::vector<jubilot::Text> lines;
  if (jubilot::platform::readTextLines(dat, lines) == jubilot::platform::ReadStatus::Ok) {
    for (const jubilot::Text& line : lines) {
      jubilot::fuzz::require(jubilot::fuzz::isImportRecord(line));
    }
    try {
      jubilot::parseDatLines(lines, dat);
    } catch (const jubilot::platform::RunStopped&) {
      jubilot::fuzz::require(false);
    }
    const std::string first = datBytes(dat);
    importWithoutStop();
    jubilot::fuzz::require(datBytes(dat) == first);
  }
  jubilot::freeAllTables();
  return 0;
}
