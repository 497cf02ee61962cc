/*
 * Steps a manual clock to test the idle timer, which is never handed that clock; each test creates
 * the clock first.
 */
#include "link/IdleHangUp.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace hostlink {
namespace {

TEST(IdleHangUpTest, HangsUpAfterTheIdleMinutesOnly) {
  platform::ManualClock clock(1000);
  IdleHangUpTimer timer; // five minutes
  EXPECT_EQ(timer.Minutes(), 5);
  EXPECT_EQ(timer.StatusText(), QStringLiteral("Hangs up in 5 min if idle"));
  clock.Advance(4 * 60000);
  EXPECT_FALSE(timer.Due());
  timer.NoteRequest(); // a request starts the time again
  // Brings the time since the request to 299000 of 300000 ms; the 1000 ms left are shown in
  // seconds, not minutes.
  clock.Advance(4 * 60000 + 59000);
  EXPECT_FALSE(timer.Due());
  EXPECT_EQ(timer.StatusText(), QStringLiteral("Hangs up in 1 s if idle"));
  clock.Advance(1000);
  EXPECT_TRUE(timer.Due());
  EXPECT_EQ(timer.MsLeft(), 0);
  clock.Advance(60000);
  EXPECT_TRUE(timer.Due());
}

TEST(IdleHangUpTest, ZeroMinutesNeverHangsUp) {
  platform::ManualClock clock;
  IdleHangUpTimer timer(0);
  clock.Advance(24LL * 3600 * 1000);
  EXPECT_FALSE(timer.Due());
  // -1 means no limit, as 0 already means the time has run out.
  EXPECT_EQ(timer.MsLeft(), -1);
  EXPECT_TRUE(timer.StatusText().isEmpty());
  timer.SetMinutes(-3);
  EXPECT_FALSE(timer.Due());
  timer.SetMinutes(1); // counted from the last request, not from the change
  // The 24 hours above passed without a request, so a limit of one minute is already exceeded.
  EXPECT_TRUE(timer.Due());
  timer.NoteRequest();
  clock.Advance(30000);
  EXPECT_EQ(timer.StatusText(), QStringLiteral("Hangs up in 30 s if idle"));
}

} // namespace
} // namespace hostlink
