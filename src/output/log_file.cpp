#include "output/log_file.h"

namespace jubilot {

void parseLogLines(std::vector<Text> /*lines*/, std::string_view /*path*/, InsertMode /*mode*/,
                   LogTable& /*table*/) {}
bool readLog(InsertMode /*mode*/) { return false; }
LogResult findLogEntry(std::string_view /*address*/, std::string_view /*occasion*/,
                       DateValue /*nextDate*/, std::uint16_t /*leadDays*/) {
  return LogResult::NotHandled;
}
Text formatLogLine(std::string_view /*address*/, std::string_view /*occasion*/,
                   DateValue /*date*/) {
  return Text();
}
void appendLogLine(std::string_view /*line*/) {}
void cutLog() {}

}  // namespace jubilot
