#include "platform/Clock.h"

#include "platform/EventPump.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <cmath>

namespace platform {

namespace {
ManualClock *manualClock = nullptr;

const QElapsedTimer &StartTimer() {
  static const QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return timer;
}

// Started with the program, so the first tick is near zero.
[[maybe_unused]] const bool timerStarted = (StartTimer(), true);
} // namespace

double TimeScale() {
  static const double scale = [] {
    bool ok = false;
    const double value = qEnvironmentVariable("QRB_TIME_SCALE").toDouble(&ok);
    return ok && value > 0 && std::isfinite(value) ? value : 1.0;
  }();
  return scale;
}

qint64 RealMs(qint64 ms) {
  if (ms <= 0)
    return 0;
  const auto real = static_cast<qint64>(std::llround(static_cast<double>(ms) * TimeScale()));
  return real < 1 ? 1 : real;
}

qint64 TickMs() {
  if (manualClock)
    return manualClock->NowMs();
  const auto elapsed = static_cast<double>(StartTimer().nsecsElapsed()) / 1e6;
  return static_cast<qint64>(elapsed / TimeScale());
}

quint32 TickCount() {
  return static_cast<quint32>(TickMs());
}

qint64 Seconds() {
  return TickMs() / 1000;
}

TimeOfDay CurrentTimeOfDay() {
  if (manualClock)
    return manualClock->GetTimeOfDay();
  const QTime now = QTime::currentTime();
  return TimeOfDay{now.hour(), now.minute(), now.second(), now.msec() / 10};
}

QDate Today() {
  return manualClock ? manualClock->Date() : QDate::currentDate();
}

namespace {
// A manual clock takes the whole pause at once; true when it did.
bool AdvanceManualClock(qint64 ms) {
  if (!manualClock)
    return false;
  manualClock->Advance(ms);
  manualClock->AddDelayed(ms);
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
  if (manualClock) {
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

ManualClock::ManualClock(qint64 startMs) : previous_(manualClock), nowMs_(startMs) {
  manualClock = this;
}

ManualClock::~ManualClock() {
  manualClock = previous_;
}

ManualClock *InstalledManualClock() {
  return manualClock;
}

} // namespace platform
