// libical's functions, from the library opened when the calendar export
// first needs them.
//
// Only /ICS: writes a calendar; linked to the program, libical and the ICU
// libraries it needs would be loaded at the start of every run. The library
// is the one whose headers the program was built with (its soname,
// libical.so.<major>). When it cannot be opened, or lacks one of the
// functions, the run stops with exit code 1 and
// "Fehler /ICS: Bibliothek libical.so.<major> nicht gefunden."
#pragma once

#include <libical/ical.h>

// Every function of libical the export calls.
#define JUBILOT_ICAL_FUNCTIONS(X)                                                                  \
  X(icalcomponent_add_component)                                                                   \
  X(icalcomponent_add_property)                                                                    \
  X(icalcomponent_as_ical_string_r)                                                                \
  X(icalcomponent_free)                                                                            \
  X(icalcomponent_new)                                                                             \
  X(icaldurationtype_null_duration)                                                                \
  X(icalmemory_free_buffer)                                                                        \
  X(icalparameter_new_value)                                                                       \
  X(icalperiodtype_null_period)                                                                    \
  X(icalproperty_add_parameter)                                                                    \
  X(icalproperty_new_action)                                                                       \
  X(icalproperty_new_description)                                                                  \
  X(icalproperty_new_dtstamp)                                                                      \
  X(icalproperty_new_dtstart)                                                                      \
  X(icalproperty_new_prodid)                                                                       \
  X(icalproperty_new_rdate)                                                                        \
  X(icalproperty_new_rrule)                                                                        \
  X(icalproperty_new_summary)                                                                      \
  X(icalproperty_new_trigger)                                                                      \
  X(icalproperty_new_uid)                                                                          \
  X(icalproperty_new_version)                                                                      \
  X(icalrecurrencetype_clear)                                                                      \
  X(icaltime_null_date)                                                                            \
  X(icaltime_null_time)                                                                            \
  X(icaltimezone_get_utc_timezone)

namespace jubilot {

struct IcalLibrary {
#define JUBILOT_ICAL_MEMBER(name) decltype(&::name) name = nullptr;
  JUBILOT_ICAL_FUNCTIONS(JUBILOT_ICAL_MEMBER)
#undef JUBILOT_ICAL_MEMBER
};

// The functions, the library opened on the first call.
const IcalLibrary& icalLibrary();

}  // namespace jubilot
