// The on-screen lists of coming dates: the verbose list (/V) and the compact
// lists ordered by age (/AL) or by distance (/DL).
//
// A date is listed when its next occurrence lies from today (settings.today)
// up to settings.listDays days ahead; an occurrence before today (a one-off
// appointment that has passed) is never listed. The verbose list walks
// servers, addresses and dates in their stored order and shows a heading for
// each server and address that has a listed date, one line per listed date
// and a count line. The compact list shows one line per listed date,
// ascending by its key (data/records.h, ListingOrder: the age list by
// daysSince - daysUntil, the date list by daysUntil), and among equal keys
// the date that the walk meets later first; listing/listing_order.h works
// that order out from the keys alone, and the list keeps only two pointers
// and a key per date.
//
// Lines are built without touching the heap and collected into large pieces
// before they go to the console; in page mode everything collected goes out
// before each page step, so the prompt stands where it always stood.
//
// Every output line is followed by one pageStep with one line counter shared
// by both lists; it starts at settings.pageLength, so that in page mode the
// output begins after a key press on a fresh screen.
//
// The listing points at the texts of the server table, which must not
// change while a listing is shown. Nothing here ends the run (memory shortage leaves as
// std::bad_alloc).
#pragma once

#include <cstdint>
#include <string_view>

#include "calendar/date_value.h"
#include "data/records.h"
#include "support/text.h"

namespace jubilot {

// Prints the verbose list when settings.verbose is on, then the compact list
// when settings.listKind is not NoList; without either it prints nothing.
void showListings();

// True when a date whose next occurrence is `nextDate` belongs into the
// listings of a run on `today` that shows `listDays` days ahead.
bool isListed(DateValue nextDate, DateValue today, std::uint16_t listDays);

// The line of the verbose list for one date entry whose next occurrence is
// `daysUntil` days from today.
Text verboseDateLine(const DateEntry& entry, std::int32_t daysUntil);

// The line of the compact list for one date entry of `address` whose next
// occurrence is `daysUntil` days from today.
Text compactListingLine(std::string_view address, const DateEntry& entry, std::int32_t daysUntil);

}  // namespace jubilot
