// What a received mail is, told by its subject: one of the birthday lists
// that arrive as mails, or an ordinary mail whose text is searched.
//
// The buffer reader applies kindAfterSubject to each "BET:" line of a
// header in turn, starting from FreeText: a subject that names a list sets
// the kind, any other subject leaves it as it was. Pure functions, no I/O.
#pragma once

#include <cstdint>
#include <string_view>

namespace jubilot {

enum class MailKind : std::uint8_t {
  FreeText = 0,
  KaliDottedList = 1,  // the age list KONTAKT.GER, edition K.A.L.I.
  KaliDashList = 2,    // the age list KONTAKT.GER, edition Kali
  FlirtyList = 3,      // the birthday list FLIRT.GER
};

// The kind after a subject line (upper case, trimmed): "K.A.L.I" at the
// start without "INFO" anywhere, "KALI - " or "FLIRTY" at the start name a
// list; otherwise `kind` stays.
constexpr MailKind kindAfterSubject(MailKind kind, std::string_view subject) {
  if (subject.starts_with("K.A.L.I") && subject.find("INFO") == std::string_view::npos) {
    return MailKind::KaliDottedList;
  }
  if (subject.starts_with("KALI - ")) {
    return MailKind::KaliDashList;
  }
  if (subject.starts_with("FLIRTY")) {
    return MailKind::FlirtyList;
  }
  return kind;
}

}  // namespace jubilot
