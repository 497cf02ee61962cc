/*
 * Keeps only the tick of the last request and works out the time left at each call, so a caller
 * must poll.
 */
#include "link/IdleHangUp.h"

#include "platform/Clock.h"

#include <algorithm>

namespace hostlink {

IdleHangUpTimer::IdleHangUpTimer(int minutes)
    : minutes_(std::max(minutes, 0)), lastRequestMs_(platform::TickMs()) {}

void IdleHangUpTimer::SetMinutes(int minutes) {
  minutes_ = std::max(minutes, 0);
}

void IdleHangUpTimer::NoteRequest() {
  lastRequestMs_ = platform::TickMs();
}

qint64 IdleHangUpTimer::MsLeft() const {
  if (minutes_ == 0)
    return -1;
  const qint64 idle = platform::TickMs() - lastRequestMs_;
  // Stopping at 0 lets Due, which tests for exactly 0, stay true when polled late, and keeps -1
  // for never.
  return std::max<qint64>(0, qint64{minutes_} * 60000 - idle);
}

QString IdleHangUpTimer::StatusText() const {
  const qint64 left = MsLeft();
  if (left < 0)
    return {};
  // Both units round up: 60001 ms gives 2 min, 59999 ms gives 60 s.
  if (left >= 60000)
    return QStringLiteral("Hangs up in %1 min if idle").arg((left + 59999) / 60000);
  return QStringLiteral("Hangs up in %1 s if idle").arg((left + 999) / 1000);
}

IdleHangUpTimer &LineIdleTimer() {
  // Built on the first call, which starts the idle time.
  static IdleHangUpTimer timer;
  return timer;
}

} // namespace hostlink
