// The FidoNet address check and its report.
#include "fido/ftn_check.h"

#include <cstdint>

#include "data/tables.h"
#include "fido/ftn_address.h"
#include "fido/nodelist_config.h"
#include "fido/nodelist_index.h"
#include "state/settings.h"
#include "support/console.h"
#include "support/strings.h"

namespace jubilot {
namespace {

// The message of each flag in report order, with the lowest level that
// shows it and whether the listed name follows it.
struct FlagMessage {
  std::uint8_t flag;
  std::string_view text;
  int level;
  bool withName;
};

// The loops print in table order, so point messages come before node messages. The literals are
// split after \x81 because a hex escape takes in every hex digit that follows, and the "be" of
// "berein" would become part of it.
constexpr FlagMessage FLAG_MESSAGES[] = {
    {NotFtn, " -> Fehler:  keine Fido Adresse", 1, false},
    {NoMailAddress, " -> Fehler:  keine Mailadresse", 1, false},
    {PointNotListed, " -> Warnung: Point nicht in der Pointliste", 2, false},
    {PointNameDiffers,
     " -> Fehler:  Pointname stimmt nicht \x81"
     "berein: ",
     1, true},
    {NodeNotListed, " -> Fehler:  Node nicht in der Nodeliste", 1, false},
    {NodeNameDiffers,
     " -> Warnung: Nodename stimmt nicht \x81"
     "berein: ",
     2, true},
};

constexpr std::string_view HEADING = "FTN-Adress-Check:";
constexpr std::string_view SERVER_PREFIX = "Server: ";
constexpr std::string_view SERVER_OK = " -> ok, Sysop: ";
constexpr std::string_view ADDRESS_OK = " -> ok.";

// The counters of one whole-file check.
struct CheckCounts {
  std::uint16_t tested = 0;
  std::uint16_t warnings = 0;
  std::uint16_t errors = 0;
};

void checkServer(const ServerRecord& server, int level, CheckCounts& counts, int& lineCounter) {
  printPagedLine("", lineCounter);
  printPagedLine(SERVER_PREFIX + server.name, lineCounter);
  // The "@" in front is needed, as a bare box name would stop at NoMailAddress. It leaves the user
  // part empty, so a name comparison says nothing here and its flag is masked out below.
  const FtnCheckResult check = checkFtnAddress("@" + server.name);
  ++counts.tested;
  // For a box only whether it is a listed FidoNet node counts.
  const std::uint8_t failed = check.flags & (NotFtn | NodeNotListed);
  if (level == 3 && failed == 0) {
    printPagedLine(SERVER_OK + check.listedName, lineCounter);
  } else if (failed != 0) {
    ++counts.errors;
    // No level test and no listed name are needed: the two flags kept in `failed` belong to rows
    // with level 1 and without a name.
    for (const FlagMessage& message : FLAG_MESSAGES) {
      if ((failed & message.flag) != 0) {
        printPagedLine(message.text, lineCounter);
      }
    }
  }
  printPagedLine("", lineCounter);
}

void checkAddress(const AddressRecord& record, int level, CheckCounts& counts, int& lineCounter) {
  const FtnCheckResult check = checkFtnAddress(record.address);
  ++counts.tested;
  const bool error = (check.flags & FTN_CHECK_ERRORS) != 0;
  // The tested count is raised before this filter, the other two after it. At level 1 an address
  // with warnings alone therefore counts as tested but not as a warning.
  const bool shown = level == 3 || (level == 2 && check.flags != 0) || (level == 1 && error);
  if (!shown) {
    return;
  }
  // An address counts once, and an error outweighs a warning: one with both adds 1 to the errors
  // and nothing to the warnings.
  if (error) {
    ++counts.errors;
  } else if (check.flags != 0) {
    ++counts.warnings;
  }
  printPagedLine(record.address, lineCounter);
  if (level == 3 && check.flags == 0) {
    printPagedLine(ADDRESS_OK, lineCounter);
  }
  for (const FlagMessage& message : FLAG_MESSAGES) {
    // An address shown for its error at level 1 still keeps its warning lines hidden.
    if ((check.flags & message.flag) != 0 && level >= message.level) {
      printPagedLine(message.withName ? message.text + check.listedName : Text(message.text),
                     lineCounter);
    }
  }
  printPagedLine("", lineCounter);
}

}  // namespace

FtnCheckResult checkFtnAddress(std::string_view address) {
  FtnCheckResult result;
  // Has to come before the FTN test, which accepts a text without "@" such as "1:23/45".
  if (!isMailAddress(address)) {
    result.flags = NoMailAddress;
    return result;
  }
  if (!isFtnAddress(address)) {
    result.flags = NotFtn;
    return result;
  }
  const Text user = upperCopy(userPart(address));
  // The point test below looks at this part only, so a dot in the user name does not turn a node
  // into a point.
  const Text node = addressPart(address);
  // The listed name of the entry the address names; `differs` when it is
  // not the user part.
  const auto compareName = [&](const NodelistEntry& entry, std::uint8_t differs) {
    // Set on a match too, because the ok line of a server prints it.
    result.listedName = entry.sysopName;
    if (upperCopy(entry.sysopName) != user) {
      result.flags |= differs;
    }
  };
  const bool point = isPointAddress(node);
  if (point) {
    const NodelistEntry entry = lookupNode(node, LookupMode::Exact);
    if (entry.found) {
      compareName(entry, PointNameDiffers);
    } else {
      result.flags |= PointNotListed;
    }
  }
  // Runs for points as well: "Hans@1:23/45.6" is looked up exactly and then by its node, so
  // PointNotListed and NodeNotListed can both be set. The node's sysop is not compared for a
  // point, which keeps the point's listed name in the result.
  const NodelistEntry entry = lookupNode(node, LookupMode::NodeOnly);
  if (!entry.found) {
    result.flags |= NodeNotListed;
  } else if (!point) {
    compareName(entry, NodeNameDiffers);
  }
  return result;
}

void runFtnCheck(int level) {
  // Must stay alive until the last lookup and be created before the first printed line, so that a
  // missing index ends the run without a partial report.
  const OpenedNodelist opened(settings.xpPath);
  CheckCounts counts;
  // Passed by reference through both helpers, so paging carries on from one server to the next.
  int lineCounter = settings.pageLength;
  pageStep(lineCounter, settings.pageLength);
  printPagedLine("", lineCounter);
  printPagedLine(HEADING, lineCounter);
  printPagedLine("", lineCounter);
  for (const ServerRecord& server : servers) {
    checkServer(server, level, counts, lineCounter);
    // The server itself is already checked and counted at this point; only its addresses are
    // skipped.
    if (!isFtnAddress(server.name)) {
      continue;
    }
    for (const AddressRecord& record : server.addresses) {
      checkAddress(record, level, counts, lineCounter);
    }
  }
  printPagedLine("", lineCounter);
  // Servers count as tested too: two FTN servers with three addresses each give 8.
  printPagedLine(numberToText(counts.tested) + " Adressen getestet, " +
                     numberToText(counts.warnings) + " Warnungen, " + numberToText(counts.errors) +
                     " Fehler.",
                 lineCounter);
  printPagedLine("", lineCounter);
}

void runFtnCheck() {
  runFtnCheck(settings.ftnCheckLevel);
}

}  // namespace jubilot
