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

}  // namespace jubilot
