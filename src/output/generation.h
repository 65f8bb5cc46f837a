// The generation run, the main job: every due date of the DAT file that the
// log does not show as handled becomes a mail, or a row of the calendar mail
// for an address that begins with "*"; at the end of the run the report and
// the calendar go to the local user as mails of their own.
#pragma once

#include <string_view>

#include "calendar/date_value.h"
#include "support/text.h"

namespace jubilot {

void runGeneration();
void writeReportMail();
void writeCalendarMail();

}  // namespace jubilot
