/*
 * Resolves libical's functions by name at run time into one table of typed pointers, which all
 * callers then share.
 */
#include "listing/ical_library.h"

#include <bit>
#include <string>

#include "platform/shared_library.h"
#include "support/console.h"

namespace jubilot {
namespace {

constexpr const char* SONAME = JUBILOT_LIBICAL_SONAME;
constexpr int MISSING_EXIT_CODE = 1;

[[noreturn]] void missingLibrary() {
  fatalError(MISSING_EXIT_CODE,
             "Fehler /ICS: Bibliothek " + std::string(SONAME) + " nicht gefunden.");
}

// A returned table holds no null pointer, since the first failed lookup ends the run.
IcalLibrary opened() {
  IcalLibrary library;
// For icalcomponent_new, looks up that string and fills the member of that name; decltype reads
// only the declared type, so no link to libical arises.
#define JUBILOT_ICAL_OPEN(name)                                                \
  {                                                                            \
    void* const function = platform::sharedLibraryFunction(SONAME, #name);     \
    if (function == nullptr) {                                                 \
      missingLibrary();                                                        \
    }                                                                          \
    library.name = std::bit_cast<decltype(&::name)>(function);                 \
  }
  JUBILOT_ICAL_FUNCTIONS(JUBILOT_ICAL_OPEN)
#undef JUBILOT_ICAL_OPEN
  return library;
}

}  // namespace

const IcalLibrary& icalLibrary() {
  // Initialised once, even if threads race here; later calls repeat no lookup.
  static const IcalLibrary library = opened();
  return library;
}

}  // namespace jubilot
