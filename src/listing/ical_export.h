// Every date of the DAT file as an iCalendar file (RFC 5545), for calendar
// programs: one VEVENT per date entry of the server table, calendar entries
// included, in table order, whatever the listings' day limit.
//
// Each event is a whole day: DTSTART;VALUE=DATE is the entry's next
// occurrence (nextDate, as the DAT reader and the listings have it). How it
// repeats follows the kind of date:
//   plain date (yearly)     RRULE:FREQ=YEARLY; 29 February as the last day
//                           of February, so that it falls on 28 February of
//                           a common year, as the program keeps it
//   &TAGE(*n;date)          RRULE:FREQ=DAILY;INTERVAL=n (libical leaves out
//                           INTERVAL=1, the default; a step above 32767
//                           days, more than a rule holds, is listed as
//                           below)
//   &OSTERN..., &kWDm...    no rule expresses them: their next ten
//                           occurrences as RDATE;VALUE=DATE, worked out by
//                           the date macros themselves (a year in which the
//                           k-th weekday does not exist is passed over; no
//                           date after the year 3000, which libical cannot
//                           write)
//   &TERMIN(...), &TAGE(n;date)  a single event
// SUMMARY is the occasion, ": " and the alias (the address when there is
// none); DESCRIPTION names the address and, for a date with a year, the age
// or count on the next occurrence as the listings work it out ("30 Jahre am
// 12.03.2027", "1000 Tage am 27.09.2027"). A VALARM (ACTION:DISPLAY) rings
// the lead days before: TRIGGER:-PnD, PT0S for 0. The UID is made from what
// identifies the entry, not from its place in the file: the folded address,
// the upper-cased occasion and the date (the macro text, or the plain date
// as DD.MM.YYYY / DD.MM.), so a calendar that imports the file again
// updates its events instead of doubling them. A second entry with the same
// UID (the same date written twice, perhaps with other lead days) adds no
// event of its own. DTSTAMP is the moment of the export in UTC.
//
// Texts are converted from code page 437 to UTF-8 (control characters
// other than the tab become blanks); libical escapes them as TEXT values,
// ends every line with CR LF and folds lines longer than 75 octets without
// splitting a character.
//
// Nothing here reads the clock or touches the disk, and nothing ends the
// run: memory shortage leaves as std::bad_alloc.
#pragma once

#include <cstddef>
#include <string>

#include "calendar/date_value.h"
#include "data/records.h"
#include "output/mail_clock.h"

namespace jubilot {

// The identifier of one entry: 16 lower-case hexadecimal digits and
// "@jubilot", the same for the same entry in every export.
std::string icsUid(const AddressRecord& address, const DateEntry& entry);

// The calendar text and how many events it holds.
struct IcsCalendar {
  std::string text;
  std::size_t events = 0;
};

// The calendar of every date entry in `table`, stamped (DTSTAMP) with the
// UTC date and time of `stamp`.
IcsCalendar icsCalendar(const ServerTable& table, const MailMoment& stamp);

}  // namespace jubilot
