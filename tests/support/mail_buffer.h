// The mails of a received mail buffer, as the import tests write them.
#pragma once

#include <string>

namespace jubilot::testing {

// A mail with the header lines given (each ended by CR LF), its "LEN:" line
// for the body, the empty line and the body.
inline std::string mail(const std::string& header, const std::string& body) {
  return header + "LEN: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace jubilot::testing
