/*
 * Checks how pauses, ticks and event dispatch work together, on a manual clock and on the real
 * one. A ManualClock installs itself when built and leaves when destroyed; in between, the free
 * functions such as TickMs and Delay use it, so a test builds it before calling them. Delays then
 * move the clock forward without sleeping. The tests on the real clock convert their lengths with
 * RealMs, because real time may be scaled. Queued calls and timers show which functions dispatch
 * events: Sleep leaves them pending, Delay runs them.
 */
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "tests/support/QtPrint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(ManualClock, DelayAdvancesTheClockWithoutSleeping) {
  platform::ManualClock clock(5000);
  EXPECT_EQ(platform::TickMs(), 5000);
  EXPECT_EQ(platform::Seconds(), 5);
  QElapsedTimer real;
  real.start();
  platform::Delay(4000);
  EXPECT_LT(real.elapsed(), 1000);
  EXPECT_EQ(platform::TickMs(), 9000);
  EXPECT_EQ(clock.DelayedMs(), 4000);
  // Seconds are cut off, not rounded: 9999 ms still reads as 9, and one more millisecond makes 10.
  clock.Advance(999);
  EXPECT_EQ(platform::Seconds(), 9);
  clock.Advance(1);
  EXPECT_EQ(platform::Seconds(), 10);
}

TEST(ManualClock, TickCountWrapsAt32Bits) {
  // Only the low 32 bits of the tick are kept, so 2^32 + 7 reads as 7.
  platform::ManualClock clock((qint64(1) << 32) + 7);
  EXPECT_EQ(platform::TickCount(), 7u);
}

TEST(ManualClock, SuppliesTimeOfDayAndDate) {
  platform::ManualClock clock;
  clock.SetTimeOfDay({14, 5, 9, 37});
  clock.SetDate(QDate(1995, 3, 31));
  const platform::TimeOfDay now = platform::CurrentTimeOfDay();
  EXPECT_EQ(now.hour, 14);
  EXPECT_EQ(now.minute, 5);
  EXPECT_EQ(now.second, 9);
  EXPECT_EQ(now.hundredths, 37);
  EXPECT_EQ(platform::Today(), QDate(1995, 3, 31));
}

TEST(ManualClock, UninstallsItself) {
  {
    platform::ManualClock clock(123456789);
    EXPECT_EQ(platform::InstalledManualClock(), &clock);
  }
  EXPECT_EQ(platform::InstalledManualClock(), nullptr);
  EXPECT_LT(platform::TickMs(), 123456789);
}

// A pause keeps its length, but window events (a repaint, a Cancel click) are handled
// while it lasts; the start-up panel's Sleep handles none.
TEST(Clock, DelayKeepsItsLengthAndDispatchesEventsMeanwhile) {
  for (const bool pumps : {true, false}) {
    SCOPED_TRACE(pumps ? "Delay" : "Sleep");
    int handled = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++handled; });
    // The tick is scaled like the pause, which leaves room for about fifteen ticks in 300 ms where
    // three are enough. The lower bound of 1 matters because a timer with interval 0 fires on
    // every pass of the event loop.
    ticker.start(static_cast<int>(std::max<qint64>(1, platform::RealMs(20))));
    const qint64 before = platform::TickMs();
    QElapsedTimer real;
    real.start();
    if (pumps)
      platform::Delay(300);
    else
      platform::Sleep(300);
    EXPECT_GE(platform::TickMs() - before, 300);
    EXPECT_GE(real.elapsed(), platform::RealMs(300) - 1);
    if (pumps)
      EXPECT_GE(handled, 3);
    else
      EXPECT_EQ(handled, 0);
  }
}

TEST(ManualClock, DelayDispatchesPendingEventsAndSleepDoesNot) {
  platform::ManualClock clock(0);
  int handled = 0;
  QMetaObject::invokeMethod(
      qApp, [&] { ++handled; }, Qt::QueuedConnection);
  // Sleep has to come first, so that the queued call is still pending for Delay to run. Both count
  // as delay, which makes 200 in all.
  platform::Sleep(100);
  EXPECT_EQ(handled, 0);
  platform::Delay(100);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(clock.DelayedMs(), 200);
  EXPECT_EQ(platform::TickMs(), 200);
}

TEST(Clock, TimeOfDayHasHundredths) {
  const platform::TimeOfDay now = platform::CurrentTimeOfDay();
  EXPECT_GE(now.hour, 0);
  EXPECT_LT(now.hour, 24);
  EXPECT_GE(now.hundredths, 0);
  EXPECT_LT(now.hundredths, 100);
}

TEST(Clock, RealMsFollowsTheScale) {
  EXPECT_EQ(platform::RealMs(0), 0);
  // However small the scale, a pause that isn't zero keeps at least one real millisecond. Longer
  // ones round to the nearest: at a scale of 0.05, 100000 gives 5000.
  EXPECT_GE(platform::RealMs(1), 1);
  EXPECT_EQ(platform::RealMs(100000), qint64(100000 * platform::TimeScale() + 0.5));
}

TEST(EventPump, PumpOneMessageDispatchesPendingEvents) {
  bool ran = false;
  QMetaObject::invokeMethod(
      qApp, [&] { ran = true; }, Qt::QueuedConnection);
  platform::PumpOneMessage();
  EXPECT_TRUE(ran);
}

TEST(EventPump, WaitForEventsEndsOnAnEventOrAtTheTimeout) {
  bool fired = false;
  QTimer::singleShot(1, [&] { fired = true; });
  QElapsedTimer real;
  real.start();
  // A wait may end on some other event than the timer, so it is repeated until the timer has
  // fired. The total staying below a single time-out shows that an event ended it.
  for (int turn = 0; turn < 1000 && !fired; ++turn)
    platform::WaitForEvents(5000);
  EXPECT_TRUE(fired);
  EXPECT_LT(real.elapsed(), platform::RealMs(5000));

  real.restart();
  platform::WaitForEvents(100); // nothing pending: returns by the timeout
  EXPECT_LT(real.elapsed(), platform::RealMs(100) + 2000);
}

TEST(EventPump, WaitForEventsAdvancesAManualClock) {
  platform::ManualClock clock(0);
  platform::WaitForEvents(5);
  EXPECT_EQ(platform::TickMs(), 5);
}

} // namespace
