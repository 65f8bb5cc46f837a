// FidoNet (FTN) addresses inside mail addresses.
//
// A mail address is user, "@", host. For a FidoNet recipient the host is a
// node or point address such as "1:23/45.6" and there is no domain suffix:
// the only "@" is the one between user and address. The functions here split
// such texts, tell FidoNet addresses from all others and turn an address
// into numbers for the nodelist lookup. They are pure: no I/O, no stop.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/text.h"

namespace jubilot {

// The parsed form of an FTN address. `name` is the user part (at most 36
// characters, empty without "@"); `isPoint` is true exactly when a point
// number above 0 was given.
struct FtnAddress {
  static constexpr std::size_t MAX_NAME_LENGTH = 36;

  Text name;
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t node = 0;
  std::uint16_t point = 0;
  bool isPoint = false;
};

// The text after the first "@" (the whole text without "@"), trimmed of
// blanks and tabs.
Text addressPart(std::string_view address);
// The text before the first "@" (the whole text without "@"), trimmed.
Text userPart(std::string_view address);
// addressPart cut before its first ".": the node a point belongs to
// ("1:23/45.6" gives "1:23/45").
Text nodePart(std::string_view address);

// True when the text contains "@" at all (a mail address).
bool isMailAddress(std::string_view text);
// True when the text contains "." (the FTN address of a point).
bool isPointAddress(std::string_view text);

// True when addressPart of the text contains at least one ":" and one "/"
// and nothing but the digits, ".", "/" and ":".
bool isFtnAddress(std::string_view address);

// Parses "[name@][zone:]net/node[.point]" (a "," may stand for the point
// separator when there is no "."). A form whose "/" is missing, whose ":"
// follows the "/" or whose point separator precedes it gives all numbers 0
// (the name is kept); so does a text with neither ":" nor "/". A missing
// zone is `defaultZone`. Numbers that are not whole decimal numbers read as
// 0; all are clamped to 0..65535.
FtnAddress parseFtnAddress(std::string_view text, std::uint16_t defaultZone);

}  // namespace jubilot
