// Who the program is: its version, the banner and the maintainer's
// addresses. Everything that names the program or its maintainer is kept
// here, in one place.
#pragma once

#include <string_view>

namespace jubilot {

inline constexpr std::string_view PROGRAM_VERSION = "2.30";
// The name and version as mails show them ($VERSION, the tear line, the
// mailer line).
inline constexpr std::string_view PROGRAM_TITLE = "Jubilot v2.30";

// The maintainer: name, FidoNet point address (zone 2) and e-mail address.
inline constexpr std::string_view MAINTAINER_NAME = "Jan Berger";
inline constexpr std::string_view MAINTAINER_FIDO_POINT = "2:2426/1120.17";
inline constexpr std::string_view MAINTAINER_FIDO_ADDRESS = "Jan Berger@2:2426/1120.17";
inline constexpr std::string_view MAINTAINER_EMAIL = "jubilot@example.org";

// The senders of the program's own mails: the report, calendar and
// installation mails to the local user come from "Jubilot" at the
// maintainer's point; remind mails carry the maintainer's own address.
inline constexpr std::string_view OWN_MAIL_SENDER = "Jubilot@2:2426/1120.17";
inline constexpr std::string_view REMIND_MAIL_SENDER = MAINTAINER_FIDO_ADDRESS;

// The two lines of the banner, also the first lines of the report and the
// calendar mail.
inline constexpr std::string_view BANNER_LINE_1 =
    "Jubilot v2.30  (c) 1996-2026 Jan Berger, 2:2426/1120.17";
inline constexpr std::string_view BANNER_LINE_2 =
    "Freeware. Fragen, Fehler und Anregungen bitte an jubilot@example.org";

// The texts above are spelled out whole, so that each can be found as
// written; these checks keep them in step when the version or an address
// changes.
static_assert(PROGRAM_TITLE.ends_with(PROGRAM_VERSION));
static_assert(MAINTAINER_FIDO_ADDRESS.starts_with(MAINTAINER_NAME) &&
              MAINTAINER_FIDO_ADDRESS[MAINTAINER_NAME.size()] == '@' &&
              MAINTAINER_FIDO_ADDRESS.ends_with(MAINTAINER_FIDO_POINT) &&
              MAINTAINER_FIDO_ADDRESS.size() ==
                  MAINTAINER_NAME.size() + 1 + MAINTAINER_FIDO_POINT.size());
static_assert(OWN_MAIL_SENDER.ends_with(MAINTAINER_FIDO_POINT));
static_assert(BANNER_LINE_1.starts_with(PROGRAM_TITLE) &&
              BANNER_LINE_1.ends_with(MAINTAINER_FIDO_POINT) &&
              BANNER_LINE_1.find(MAINTAINER_NAME) != std::string_view::npos);
static_assert(BANNER_LINE_2.ends_with(MAINTAINER_EMAIL));

}  // namespace jubilot
