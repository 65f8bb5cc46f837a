// A console for unit tests: keys come from a string, output goes into a
// string, the screen has a fixed number of rows. The output counts as a
// terminal unless setTerminal(false) makes it a pipe. Installs itself for
// its lifetime and puts the previous console back afterwards.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace jubilot::testing {

class ScriptedConsole {
 public:
  // `keys` are code page 437 codes as bytes; after the last one every read
  // gives Enter (13) and the input counts as ended.
  explicit ScriptedConsole(std::string_view keys = "", int rows = 25);
  ~ScriptedConsole();
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;

  const std::string& output() const { return output_; }
  void clearOutput() { output_.clear(); }
  std::size_t keysRead() const { return next_; }
  // Whether the output counts as a terminal (true) or a pipe or file.
  void setTerminal(bool terminal) { terminal_ = terminal; }

 private:
  std::string keys_;
  std::size_t next_ = 0;
  std::string output_;
  int rows_;
  bool terminal_ = true;
  platform::ConsoleHooks previous_;
};

}  // namespace jubilot::testing
