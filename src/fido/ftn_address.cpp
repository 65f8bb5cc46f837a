// FTN address splitting, recognition and parsing.
#include "fido/ftn_address.h"

#include "support/strings.h"

namespace jubilot {

Text addressPart(std::string_view address) {
  const std::size_t at = address.find('@');
  return Text(trimmedView(at == std::string_view::npos ? address : address.substr(at + 1)));
}

Text userPart(std::string_view address) {
  const std::size_t at = address.find('@');
  // Without "@" the position is npos and substr(0, npos) is the whole text, so this needs no case
  // of its own.
  return Text(trimmedView(address.substr(0, at)));
}

Text nodePart(std::string_view address) {
  Text part = addressPart(address);
  const std::size_t dot = part.find('.');
  if (dot != Text::npos) {
    part.erase(dot);
  }
  return part;
}

bool isMailAddress(std::string_view text) {
  return text.find('@') != std::string_view::npos;
}

bool isPointAddress(std::string_view text) {
  return text.find('.') != std::string_view::npos;
}

bool isFtnAddress(std::string_view address) {
  const Text part = addressPart(address);
  bool colon = false;
  bool slash = false;
  for (const char c : part.view()) {
    if (c == ':') {
      colon = true;
    } else if (c == '/') {
      slash = true;
    } else if (c != '.' && (c < '0' || c > '9')) {
      return false;
    }
  }
  // Order and digits are not checked, so ":/" passes. The comma form that parseFtnAddress accepts
  // was already refused in the loop.
  return colon && slash;
}

FtnAddress parseFtnAddress(std::string_view text, std::uint16_t defaultZone) {
  FtnAddress result;
  std::string_view rest = text;
  const std::size_t at = rest.find('@');
  if (at != std::string_view::npos) {
    result.name = Text(trimmedView(rest.substr(0, at)).substr(0, FtnAddress::MAX_NAME_LENGTH));
    // Only the first "@" goes: "a@b@1:2/3" leaves "b@1" as the zone text, which reads as 0.
    rest.remove_prefix(at + 1);
  }
  rest = trimmedView(rest);

  constexpr std::size_t NONE = std::string_view::npos;
  const std::size_t colon = rest.find(':');
  const std::size_t slash = rest.find('/');
  std::size_t separator = rest.find('.');
  if (separator == NONE) {
    separator = rest.find(',');
  }
  // A bare number (neither ":" nor "/") is not an address of this form.
  if (slash == NONE || (colon != NONE && colon > slash) ||
      (separator != NONE && separator < slash)) {
    // A refused form leaves with zone 0, not with defaultZone.
    return result;
  }

  const auto number = [](std::string_view piece) {
    return static_cast<std::uint16_t>(
        readDecimal(piece, DecimalForm::Padded, Overflow::Clamp, 0, 65535).value_or(0));
  };
  // The check above guarantees colon before slash before separator, so the lengths computed below
  // cannot wrap around.
  const std::size_t netStart = colon == NONE ? 0 : colon + 1;
  // An empty zone is not a missing one: ":23/45" has a colon and gives zone 0.
  result.zone = colon == NONE ? defaultZone : number(rest.substr(0, colon));
  result.net = number(rest.substr(netStart, slash - netStart));
  if (separator != NONE) {
    result.node = number(rest.substr(slash + 1, separator - slash - 1));
    // All text after the first separator is one piece: in "1:23/45.6.7" it is "6.7", no number, so
    // the point is 0 and isPoint stays false.
    result.point = number(rest.substr(separator + 1));
    result.isPoint = result.point > 0;
  } else {
    result.node = number(rest.substr(slash + 1));
  }
  return result;
}

}  // namespace jubilot
