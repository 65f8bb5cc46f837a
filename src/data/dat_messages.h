// The messages of the DAT reader (data/dat_file.h, data/dat_date_field.h),
// quoted exactly. A tail follows "Fehler in " or "Warnung in " and the
// path of the DAT file; the memory messages stand alone.
#pragma once

#include <string_view>

namespace jubilot::dat_messages {

inline constexpr std::string_view READING_LINE = "Daten werden eingelesen ...";
// Followed by the holding time in decimal and " Tage.".
inline constexpr std::string_view KEEP_DAYS_LINE = "LOG-Haltezeit nach Einlesen der Daten: ";

inline constexpr std::string_view SYNTAX_TAIL = ".";
inline constexpr std::string_view NO_SERVER_TAIL = ": kein Servereintrag.";
inline constexpr std::string_view NO_ADDRESS_TAIL = ": kein Adresseintrag.";
inline constexpr std::string_view NO_DATE_TAIL = ": kein Dateneintrag.";
inline constexpr std::string_view INVALID_DATE_TAIL = ": Datum ung\x81ltig.";
inline constexpr std::string_view NO_MACRO_TAIL = ": kein Makroeintrag.";
inline constexpr std::string_view LEAD_DAYS_TAIL = ": Vorlauftage ung\x81ltig.";
inline constexpr std::string_view TOO_LONG_TAIL = ": Adresse und Anlass zu lang f\x81r das Log.";
inline constexpr std::string_view PAST_TAIL = ": Datum liegt in der Vergangenheit.";
inline constexpr std::string_view FUTURE_TAIL = ": Datum liegt in der Zukunft.";
// Between ": Anlass " + the occasion as written and this.
inline constexpr std::string_view NO_OCCASION_TAIL = " nicht in CFG vorhanden.";

inline constexpr std::string_view SERVER_MEMORY = "DAT/SERV: Zu wenig Speicher.";
inline constexpr std::string_view ADDRESS_MEMORY = "DAT/ADR: Zu wenig Speicher.";
inline constexpr std::string_view DATE_MEMORY = "DAT/DAT: Zu wenig Speicher.";
inline constexpr std::string_view MACRO_MEMORY = "CFG: Zu wenig Speicher.";

}  // namespace jubilot::dat_messages
