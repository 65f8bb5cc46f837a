#include "listing/ical_export.h"

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/date_format.h"
#include "calendar/date_macros.h"
#include "listing/ical_library.h"
#include "state/identity.h"
#include "support/code_page.h"
#include "support/strings.h"

namespace jubilot {
namespace {

const IcalLibrary& ical() { return icalLibrary(); }

// Every text the calendar shows.
namespace shown {
constexpr std::string_view PRODUCT = "-//Jubilot//Jubilot v2.30//DE";
constexpr std::string_view NAME_SEPARATOR = ": ";
constexpr std::string_view ADDRESS = "Adresse: ";
constexpr std::string_view YEARS = " Jahre am ";
constexpr std::string_view ONE_YEAR = " Jahr am ";
constexpr std::string_view DAYS = " Tage am ";
constexpr std::string_view ONE_DAY = " Tag am ";
constexpr std::string_view UID_DOMAIN = "@jubilot";
}  // namespace shown
static_assert(shown::PRODUCT.find(PROGRAM_TITLE) != std::string_view::npos);

constexpr std::string_view CALENDAR_END = "END:VCALENDAR\r\n";
constexpr std::string_view APPOINTMENT = "&TERMIN(";
constexpr std::string_view DAY_SERIES = "&TAGE(";
constexpr std::string_view REPEATING_DAY_SERIES = "&TAGE(*";
constexpr int LISTED_OCCURRENCES = 10;
// A year without the k-th weekday is passed over; a rule that finds none in
// this many years gives up.
constexpr int MAX_YEARS_PASSED_OVER = 40;
// libical holds the interval of a rule as a short.
constexpr std::int32_t MAX_RULE_INTERVAL = 32767;
// libical writes no date after the year 3000 (an empty one instead).
constexpr unsigned MAX_CALENDAR_YEAR = 3000;

// How an entry comes back.
enum class Repeat { Yearly, EveryNDays, Listed, Once };

Repeat repeatOf(const DateEntry& entry) {
  if (!entry.macroText) {
    return Repeat::Yearly;
  }
  const std::string_view macro = entry.macroText->view();
  if (macro.starts_with(REPEATING_DAY_SERIES)) {
    return Repeat::EveryNDays;
  }
  if (macro.starts_with(APPOINTMENT) || macro.starts_with(DAY_SERIES)) {
    return Repeat::Once;
  }
  return Repeat::Listed;
}

// The occurrence of the macro after `after`, as the date macros work it
// out for a run on the following day; nothing when the macro gives none.
std::optional<DateValue> occurrenceAfter(std::string_view macro, DateValue after) {
  DateValue from = addDays(after, 1);
  for (int passed = 0; passed < MAX_YEARS_PASSED_OVER; ++passed) {
    const DateMacroResult result = evaluateDateMacro(macro, from);
    if (result.error == DateMacroError::None) {
      if (result.nextDate <= after) {
        return std::nullopt;  // a one-off date: nothing comes after it
      }
      return result.nextDate;
    }
    if (result.error != DateMacroError::Weekday) {
      return std::nullopt;
    }
    from = makeDate(yearOf(from) + 1, 1, 1);
  }
  return std::nullopt;
}

// The macro's occurrences from `first` on, at most `count` of them.
std::vector<DateValue> occurrencesFrom(std::string_view macro, DateValue first, int count) {
  std::vector<DateValue> dates{first};
  while (static_cast<int>(dates.size()) < count) {
    const std::optional<DateValue> next = occurrenceAfter(macro, dates.back());
    if (!next || yearOf(*next) > MAX_CALENDAR_YEAR) {
      break;
    }
    dates.push_back(*next);
  }
  return dates;
}

// Code page 437 to UTF-8; control characters other than the tab, which a
// TEXT value may not hold, become blanks.
std::string utf8Of(std::string_view text) {
  std::string bytes(text);
  for (char& c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) {
      c = ' ';
    }
  }
  return cp437ToUtf8(bytes);
}

// 64-bit FNV-1a: fixed for good, since calendars keep the identifiers.
std::uint64_t stableHash(std::string_view bytes, std::uint64_t h) {
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3u;
  }
  return h;
}

// The date as it identifies the entry: the macro text, or the plain date.
Text dateKey(const DateEntry& entry) {
  return entry.macroText ? Text(entry.macroText->view()) : formatDate(entry.date, DateStyle::German);
}

// "30 Jahre am 12.03.2027": the age on the next occurrence, in whole years
// on an anniversary of the date and in days otherwise; empty without a
// year.
std::string ageText(const DateEntry& entry) {
  if (!hasYear(entry.date) || entry.daysSince < 0) {
    return {};
  }
  const Age age = ageOn(entry.daysSince, entry.date, entry.nextDate);
  const bool one = age.count == 1;
  const std::string_view unit =
      age.inYears ? (one ? shown::ONE_YEAR : shown::YEARS) : (one ? shown::ONE_DAY : shown::DAYS);
  return std::string(numberToText(static_cast<std::uint32_t>(age.count)).view()) + std::string(unit) +
         std::string(formatDate(entry.nextDate, DateStyle::German).view());
}

struct ComponentFree {
  void operator()(icalcomponent* c) const { ical().icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// libical gives back nothing when it runs out of memory.
template <typename T>
T* orNoMemory(T* made) {
  if (made == nullptr) {
    throw std::bad_alloc();
  }
  return made;
}

// The component as libical writes it: CR LF line ends, folded lines.
std::string textOf(icalcomponent* component) {
  char* text = orNoMemory(ical().icalcomponent_as_ical_string_r(component));
  try {
    std::string bytes(text);
    ical().icalmemory_free_buffer(text);
    return bytes;
  } catch (...) {
    ical().icalmemory_free_buffer(text);
    throw;
  }
}

void add(icalcomponent* to, icalproperty* property) {
  ical().icalcomponent_add_property(to, orNoMemory(property));
}

icaltimetype dayOf(DateValue d) {
  icaltimetype t = ical().icaltime_null_date();
  t.year = static_cast<int>(yearOf(d));
  t.month = static_cast<int>(monthOf(d));
  t.day = static_cast<int>(jubilot::dayOf(d));
  t.is_date = 1;
  return t;
}

icalproperty* yearlyRule(DateValue date) {
  icalrecurrencetype rule;
  ical().icalrecurrencetype_clear(&rule);
  rule.freq = ICAL_YEARLY_RECURRENCE;
  if (monthOf(date) == 2 && jubilot::dayOf(date) == 29) {
    rule.by_month[0] = 2;
    rule.by_month[1] = ICAL_RECURRENCE_ARRAY_MAX;
    rule.by_month_day[0] = -1;
    rule.by_month_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
  }
  return ical().icalproperty_new_rrule(rule);
}

icalproperty* dailyRule(std::int32_t interval) {
  icalrecurrencetype rule;
  ical().icalrecurrencetype_clear(&rule);
  rule.freq = ICAL_DAILY_RECURRENCE;
  rule.interval = static_cast<short>(interval);
  return ical().icalproperty_new_rrule(rule);
}

icalproperty* listedDate(DateValue d) {
  icaldatetimeperiodtype value;
  value.time = dayOf(d);
  value.period = ical().icalperiodtype_null_period();
  icalproperty* property = orNoMemory(ical().icalproperty_new_rdate(value));
  ical().icalproperty_add_parameter(property,
                                    orNoMemory(ical().icalparameter_new_value(ICAL_VALUE_DATE)));
  return property;
}

// The rule lines of the entry: RRULE, RDATEs, or none.
void addRepetition(icalcomponent* event, const DateEntry& entry) {
  switch (repeatOf(entry)) {
    case Repeat::Yearly: add(event, yearlyRule(entry.date)); return;
    case Repeat::Once: return;
    case Repeat::EveryNDays: {
      const std::optional<DateValue> next = occurrenceAfter(entry.macroText->view(), entry.nextDate);
      const std::int32_t interval = next ? daysBetween(entry.nextDate, *next) : 0;
      if (interval > 0 && interval <= MAX_RULE_INTERVAL) {
        add(event, dailyRule(interval));
        return;
      }
      break;  // a step longer than a rule holds: its dates are listed
    }
    case Repeat::Listed: break;
  }
  for (const DateValue d :
       occurrencesFrom(entry.macroText->view(), entry.nextDate, LISTED_OCCURRENCES)) {
    add(event, listedDate(d));
  }
}

icaltriggertype leadTrigger(std::uint16_t leadDays) {
  icaltriggertype trigger;
  trigger.time = ical().icaltime_null_time();
  trigger.duration = ical().icaldurationtype_null_duration();
  trigger.duration.is_neg = leadDays > 0 ? 1 : 0;
  trigger.duration.days = leadDays;
  return trigger;
}

icalcomponent* eventOf(const AddressRecord& address, const DateEntry& entry, std::string uid,
                       const icaltimetype& stamp) {
  Component event(orNoMemory(ical().icalcomponent_new(ICAL_VEVENT_COMPONENT)));
  const std::string summary =
      utf8Of(entry.occasion.view()) + std::string(shown::NAME_SEPARATOR) +
      utf8Of(address.alias.empty() ? address.address.view() : address.alias.view());
  std::string description = std::string(shown::ADDRESS) + utf8Of(address.address.view());
  if (const std::string age = ageText(entry); !age.empty()) {
    description += '\n' + age;
  }
  add(event.get(), ical().icalproperty_new_uid(uid.c_str()));
  add(event.get(), ical().icalproperty_new_dtstamp(stamp));
  add(event.get(), ical().icalproperty_new_dtstart(dayOf(entry.nextDate)));
  addRepetition(event.get(), entry);
  add(event.get(), ical().icalproperty_new_summary(summary.c_str()));
  add(event.get(), ical().icalproperty_new_description(description.c_str()));
  Component alarm(orNoMemory(ical().icalcomponent_new(ICAL_VALARM_COMPONENT)));
  add(alarm.get(), ical().icalproperty_new_action(ICAL_ACTION_DISPLAY));
  add(alarm.get(), ical().icalproperty_new_description(summary.c_str()));
  add(alarm.get(), ical().icalproperty_new_trigger(leadTrigger(entry.leadDays)));
  ical().icalcomponent_add_component(event.get(), alarm.release());
  return event.release();
}

}  // namespace

std::string icsUid(const AddressRecord& address, const DateEntry& entry) {
  std::uint64_t h = 0xCBF29CE484222325u;
  h = stableHash(upperFolded(address.address.view()).view(), h);
  h = stableHash(std::string_view("\0", 1), h);
  h = stableHash(upperCopy(entry.occasion.view()).view(), h);
  h = stableHash(std::string_view("\0", 1), h);
  h = stableHash(dateKey(entry).view(), h);
  std::string uid;
  for (int shift = 60; shift >= 0; shift -= 4) {
    uid += "0123456789abcdef"[(h >> shift) & 0xF];
  }
  return uid + std::string(shown::UID_DOMAIN);
}

IcsCalendar icsCalendar(const ServerTable& table, const MailMoment& stamp) {
  Component calendar(orNoMemory(ical().icalcomponent_new(ICAL_VCALENDAR_COMPONENT)));
  add(calendar.get(), ical().icalproperty_new_version("2.0"));
  add(calendar.get(), ical().icalproperty_new_prodid(std::string(shown::PRODUCT).c_str()));
  icaltimetype stampTime = ical().icaltime_null_time();
  stampTime.year = static_cast<int>(yearOf(stamp.utcDate));
  stampTime.month = static_cast<int>(monthOf(stamp.utcDate));
  stampTime.day = static_cast<int>(jubilot::dayOf(stamp.utcDate));
  stampTime.hour = static_cast<int>(stamp.utcTime.hour);
  stampTime.minute = static_cast<int>(stamp.utcTime.minute);
  stampTime.second = static_cast<int>(stamp.utcTime.second);
  stampTime.zone = ical().icaltimezone_get_utc_timezone();
  // The frame without events ends with its END line; each event is written
  // and freed in turn before it, so that only the text grows with the file.
  IcsCalendar result;
  result.text = textOf(calendar.get());
  if (result.text.ends_with(CALENDAR_END)) {
    result.text.resize(result.text.size() - CALENDAR_END.size());
  }
  std::unordered_set<std::string> uids;
  for (const ServerRecord& server : table) {
    for (const AddressRecord& address : server.addresses) {
      for (const DateEntry& entry : address.dates) {
        std::string uid = icsUid(address, entry);
        if (!uids.insert(uid).second) {
          continue;
        }
        const Component event(eventOf(address, entry, std::move(uid), stampTime));
        result.text += textOf(event.get());
        ++result.events;
      }
    }
  }
  result.text += CALENDAR_END;
  return result;
}

}  // namespace jubilot
