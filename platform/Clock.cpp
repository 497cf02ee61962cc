#include "platform/Clock.h"

#include "platform/EventPump.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <algorithm>

namespace platform {

quint32 TickCount() {
  return static_cast<quint32>(TickMs());
}

qint64 Seconds() {
  return TickMs() / 1000;
}

TimeOfDay CurrentTimeOfDay() {
  if (const ManualClock *clock = InstalledManualClock())
    return clock->GetTimeOfDay();
  const QTime now = QTime::currentTime();
  return TimeOfDay{now.hour(), now.minute(), now.second(), now.msec() / 10};
}

QDate Today() {
  const ManualClock *clock = InstalledManualClock();
  return clock ? clock->Date() : QDate::currentDate();
}

namespace {
// A manual clock takes the whole pause at once; true when it did.
bool AdvanceManualClock(qint64 ms) {
  ManualClock *clock = InstalledManualClock();
  if (!clock)
    return false;
  clock->Advance(ms);
  clock->AddDelayed(ms);
  return true;
}
} // namespace

void Sleep(qint64 ms) {
  if (ms <= 0 || AdvanceManualClock(ms))
    return;
  // Sleep to the deadline on the scaled clock; a wake-up that comes early sleeps again.
  const qint64 deadline = TickMs() + ms;
  for (qint64 left = ms; left > 0; left = deadline - TickMs())
    QThread::usleep(static_cast<unsigned long>(std::max<qint64>(1, RealMs(left)) * 1000));
}

void Delay(qint64 ms) {
  if (ms <= 0)
    return;
  if (InstalledManualClock()) {
    PumpOneMessage();
    AdvanceManualClock(ms);
    return;
  }
  if (!QCoreApplication::instance()) {
    Sleep(ms);
    return;
  }
  // Each turn blocks until an event comes or the rest of the pause has passed.
  const qint64 deadline = TickMs() + ms;
  for (qint64 left = ms; left > 0; left = deadline - TickMs())
    WaitForEvents(static_cast<int>(std::min<qint64>(left, 1000)));
}

ManualClock *InstalledManualClock() {
  // ManualClock is the only kind of manual tick there is.
  return static_cast<ManualClock *>(InstalledManualTick());
}

} // namespace platform
