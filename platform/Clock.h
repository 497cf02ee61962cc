#pragma once
// Clocks. The tick and the seconds run on one monotonic clock that QRB_TIME_SCALE speeds
// up (0.01 makes every delay and deadline a hundred times shorter); time of day and date
// are the wall clock. A ManualClock replaces all of them in unit tests. The tick itself needs
// no Qt (platform/base/Tick.h), so the receivers run in programs without it.
#include "platform/base/Tick.h"

#include <QDate>
#include <QtGlobal>

namespace platform {

// Time of day as the system reports it, to hundredths of a second.
struct TimeOfDay {
  int hour = 0; // 0..23
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// TickMs cut to 32 bits, as a wrapping counter.
quint32 TickCount();
// Whole seconds on the scaled clock; deadlines are taken in these.
qint64 Seconds();
// Wall-clock time of day.
TimeOfDay CurrentTimeOfDay();
// Today's wall-clock date.
QDate Today();

// A fixed pause of ms milliseconds of scaled time. It sleeps rather than spins, and keeps
// window events flowing meanwhile, so windows repaint and a Cancel button is seen when the
// pause ends; callers disable what must not be pressed during it.
void Delay(qint64 ms);
// The same pause without dispatching anything (the start-up panel's wait).
void Sleep(qint64 ms);

// Test clock: installs itself for its lifetime. Delay and event waits advance it instead of
// sleeping, so tests run at once and see exact times.
class ManualClock : public ManualTick {
public:
  explicit ManualClock(qint64 startMs = 0) : ManualTick(startMs) {}

  void SetTimeOfDay(TimeOfDay time) { timeOfDay_ = time; }
  TimeOfDay GetTimeOfDay() const { return timeOfDay_; }
  void SetDate(QDate date) { date_ = date; }
  QDate Date() const { return date_; }

private:
  TimeOfDay timeOfDay_{12, 0, 0, 0};
  QDate date_{2026, 1, 2};
};

// The installed manual clock, or null.
ManualClock *InstalledManualClock();

} // namespace platform
