#include "output/mail_writer.h"

namespace jubilot {

TimeOfDay timeOfDayNow() { return {}; }
std::uint32_t messageSerial(DateValue, const TimeOfDay&, std::uint8_t) { return 0; }
Text messageId(std::string_view, std::uint8_t, std::uint32_t) { return Text(); }
std::string zconnectMailBytes(const TextList&, const ZConnectMail&, std::uint8_t, DateValue,
                              const TimeOfDay&, std::uint32_t) {
  return {};
}
void writeZConnectMail(const TextList&, std::string_view, std::string_view, std::string_view,
                       std::string_view, std::string_view, std::string_view,
                       const ServerRecord&) {}
std::string plainMessageBytes(const TextList&, std::string_view, std::string_view,
                              const ServerRecord&) {
  return {};
}
Text writePlainMessage(const TextList&, std::string_view, std::string_view, std::string_view,
                       const ServerRecord&) {
  return Text();
}
void sendBoxMail(const TextList&, std::string_view, std::string_view, std::string_view,
                 const ServerRecord&) {}
void sendOwnMail(const TextList&, std::string_view, std::string_view, std::string_view) {}

}  // namespace jubilot
