// The findings of checking a FidoNet address against the nodelist: one bit
// per problem, 0 when the address is listed as written.
#pragma once

#include <cstdint>

#include "support/text.h"

namespace jubilot {

enum FtnCheckFlags : std::uint8_t {
  PointNotListed = 1,    // the node is listed, the point is not in its point list
  PointNameDiffers = 2,  // the point is listed under another name
  NodeNotListed = 4,     // the node is not in the nodelist
  NodeNameDiffers = 8,   // the node is listed with another sysop name
  NotFtn = 16,           // the text after "@" is no FTN address
  NoMailAddress = 32,    // the text has no "@"
};

// The flags that are errors; the others are warnings.
inline constexpr std::uint8_t FTN_CHECK_ERRORS =
    PointNameDiffers | NodeNotListed | NotFtn | NoMailAddress;

// What a check found: its flags and the name the nodelist gives.
struct FtnCheckResult {
  std::uint8_t flags = 0;
  Text listedName;
};

// The flag whose message stands for a set of flags before a mail is sent:
// the first of 4, 2, 1, 8 that is present; 0 for none.
constexpr std::uint8_t decidingFlag(std::uint8_t flags) {
  for (const std::uint8_t flag :
       {NodeNotListed, PointNameDiffers, PointNotListed, NodeNameDiffers}) {
    if ((flags & flag) != 0) {
      return flag;
    }
  }
  return 0;
}

}  // namespace jubilot
