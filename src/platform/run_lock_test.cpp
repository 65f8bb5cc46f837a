/*
 * Tests the run lock against a second holder, OtherRun, that competes for the same lock file. The
 * lock belongs to the process and not to an object, so the fixture releases it after each test.
 * The timing checks use a steady clock with wide upper bounds, so that a slow machine does not
 * fail them.
 */
#include "platform/run_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/other_run.h"
#include "tests/support/scoped_temp_dir.h"

namespace jubilot::platform {
namespace {

using jubilot::testing::OtherRun;
using jubilot::testing::ScopedTempDir;
using Clock = std::chrono::steady_clock;

class RunLock : public ::testing::Test {
 protected:
  // Runs before dir_ is destroyed, so the lock file is closed before its directory goes.
  void TearDown() override { releaseRunLock(); }
  std::string lockPath() const { return dir_.file("JUBILOT.LCK"); }
  ScopedTempDir dir_;
};

TEST_F(RunLock, IsHeldByThisRunAndKeepsOthersOutUntilReleased) {
  ASSERT_EQ(tryRunLock(lockPath()), LockResult::Held);
  EXPECT_TRUE(dir_.exists("JUBILOT.LCK"));
  {
    OtherRun other;
    EXPECT_FALSE(other.start(lockPath()));
  }
  // Taking it again lets go of the old one first: still held, once.
  ASSERT_EQ(tryRunLock(lockPath()), LockResult::Held);
  {
    OtherRun other;
    EXPECT_FALSE(other.start(lockPath()));
  }
  releaseRunLock();
  releaseRunLock();  // nothing held: nothing happens
  OtherRun other;
  EXPECT_TRUE(other.start(lockPath()));
}

TEST_F(RunLock, AnotherRunMakesItBusy) {
  OtherRun other;
  ASSERT_TRUE(other.start(lockPath()));
  EXPECT_EQ(tryRunLock(lockPath()), LockResult::Busy);
  const Clock::time_point before = Clock::now();
  EXPECT_EQ(waitForRunLock(lockPath(), 1), LockResult::Busy);
  const double waited = std::chrono::duration<double>(Clock::now() - before).count();
  // One second means 11 tries with 10 pauses of 0.1 s between them, about 1.0 s; 0.9 leaves some
  // tolerance.
  EXPECT_GE(waited, 0.9);
  EXPECT_LT(waited, 5.0);
  other.end();
  EXPECT_EQ(tryRunLock(lockPath()), LockResult::Held);
}

TEST_F(RunLock, WaitingGetsTheLockOnceTheOtherRunEnds) {
  OtherRun other;
  ASSERT_TRUE(other.start(lockPath(), 400));
  const Clock::time_point before = Clock::now();
  EXPECT_EQ(waitForRunLock(lockPath(), 10), LockResult::Held);
  const double waited = std::chrono::duration<double>(Clock::now() - before).count();
  // The lower bound shows that the first try found the lock taken; the upper one, half of the 10 s
  // allowed, that the wait ended early.
  EXPECT_GE(waited, 0.2);
  EXPECT_LT(waited, 5.0);
}

// The lock of a run that died is no obstacle: the system let go of it.
TEST_F(RunLock, TheLockFileOfAnEndedRunIsNoObstacle) {
  {
    OtherRun other;
    ASSERT_TRUE(other.start(lockPath()));
  }
  // Releasing closes the file without deleting it, so its presence says nothing about a holder.
  EXPECT_TRUE(dir_.exists("JUBILOT.LCK"));
  EXPECT_EQ(tryRunLock(lockPath()), LockResult::Held);
}

TEST_F(RunLock, AMissingDirectoryIsNoPlace) {
  const std::string path = dir_.file("NO/JUBILOT.LCK");
  EXPECT_EQ(tryRunLock(path), LockResult::NoPlace);
  const Clock::time_point before = Clock::now();
  EXPECT_EQ(waitForRunLock(path, 5), LockResult::NoPlace);
  // Only Busy is worth waiting for; NoPlace returns at the first try instead of after 5 s.
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - before).count(), 1.0);
  EXPECT_FALSE(dir_.exists("NO"));
}

}  // namespace
}  // namespace jubilot::platform
