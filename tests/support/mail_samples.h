// Boxes and mail bodies for the tests of the mail writer
// (output/mail_writer.h), a reader of one header line in written mail
// bytes, and a fixture of a fresh run whose CrossPoint directory is a
// scratch folder with an empty AUTOEXEC and whose day is 15 March 2026.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "data/records.h"
#include "state/settings.h"
#include "tests/support/fresh_run.h"
#include "tests/support/scoped_temp_dir.h"

namespace jubilot::testing {

inline TextList bodyOf(std::initializer_list<std::string_view> lines) {
  TextList body;
  for (std::string_view line : lines) {
    body.push_back(newTextLine(line));
  }
  return body;
}

inline ServerRecord boxOf(std::string_view name, std::uint8_t netType, std::uint8_t script = 0) {
  ServerRecord box = newServer(name);
  box.userName = "hans";
  box.fileName = "MAILBOX";
  box.realName = "Hans Muster";
  box.pointName = "hamu";
  box.domain = ".example.com";
  box.netType = netType;
  box.script = script;
  return box;
}

// A FidoNet box as CrossPoint keeps it: the boss node as box name, the
// point number as point name.
inline ServerRecord fidoBox() {
  ServerRecord box = newServer("2:240/5");
  box.userName = "Hans Muster";
  box.fileName = "FIDOBOX";
  box.realName = "Hans Muster";
  box.pointName = "7";
  box.netType = 30;
  return box;
}

// The value of the first header line that begins with `name`, or "<none>".
inline std::string headerValue(const std::string& bytes, const std::string& name) {
  std::size_t at = 0;
  if (bytes.compare(0, name.size(), name) != 0) {
    at = bytes.find("\r\n" + name);
    if (at == std::string::npos) {
      return "<none>";
    }
    at += 2;
  }
  at += name.size();
  return bytes.substr(at, bytes.find("\r\n", at) - at);
}

class MailFiles : public FreshRunTest {
 protected:
  void SetUp() override {
    FreshRunTest::SetUp();
    settings.xpPath = dir.path();
    settings.today = makeDate(2026, 3, 15);
    dir.makeDir("AUTOEXEC");
  }

  std::vector<std::string> autoexecFiles() const { return dir.names("AUTOEXEC"); }

  ScopedTempDir dir;
};

}  // namespace jubilot::testing
