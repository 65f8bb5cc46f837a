// A test fixture that starts and ends with the run's defaults: settings and
// run state reset, every table empty. Fixtures that need more call
// FreshRunTest::SetUp() first and then set their own fields.
#pragma once

#include <gtest/gtest.h>

#include "data/tables.h"
#include "state/settings.h"

namespace jubilot::testing {

class FreshRunTest : public ::testing::Test {
 protected:
  void SetUp() override { resetRun(); }
  void TearDown() override { resetRun(); }
  static void resetRun() {
    freeAllTables();
    resetSettings();
  }
};

}  // namespace jubilot::testing
