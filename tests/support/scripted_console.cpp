/*
 * Installs hooks that capture this object, serving keys from a string and collecting output until
 * destruction.
 */
#include "tests/support/scripted_console.h"

namespace jubilot::testing {

ScriptedConsole::ScriptedConsole(std::string_view keys, int rows) : keys_(keys), rows_(rows) {
  platform::ConsoleHooks hooks;
  hooks.write = [this](std::string_view bytes) { output_.append(bytes); };
  hooks.flush = [] {};
  hooks.readKey = [this]() -> int {
    if (next_ >= keys_.size()) {
      return 13;
    }
    // Without the cast, byte 0x82 would give -126 instead of 130 where char is signed.
    return static_cast<unsigned char>(keys_[next_++]);
  };
  hooks.inputEnded = [this] { return next_ >= keys_.size(); };
  hooks.screenRows = [this] { return rows_; };
  hooks.outputIsTerminal = [this] { return terminal_; };
  previous_ = platform::setConsole(std::move(hooks));
}

// Nested consoles must end in reverse order, or hooks into a destroyed one come back.
ScriptedConsole::~ScriptedConsole() { platform::setConsole(std::move(previous_)); }

}  // namespace jubilot::testing
