/*
 * Dispatches pending Qt events and waits for new ones up to a time limit. The wait takes one of
 * three ways: an installed manual clock advances, a thread without application or dispatcher
 * sleeps, and otherwise the dispatcher blocks.
 */
#include "platform/EventPump.h"

#include "platform/Clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace platform {

void PumpOneMessage(QObject *) {
  if (QCoreApplication::instance())
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitForEvents(int ms) {
  if (ManualClock *clock = InstalledManualClock()) {
    PumpOneMessage();
    clock->Advance(ms);
    return;
  }
  QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
  if (!QCoreApplication::instance() || !dispatcher) {
    QThread::usleep(static_cast<unsigned long>(RealMs(ms)) * 1000);
    return;
  }
  // The timer guarantees a wake-up; any other event ends the wait earlier.
  QTimer wakeUp;
  wakeUp.setSingleShot(true);
  wakeUp.setTimerType(Qt::PreciseTimer);
  wakeUp.start(static_cast<int>(RealMs(ms)));
  dispatcher->processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  // Delivers what handlers posted during that round instead of leaving it for the next wait.
  QCoreApplication::sendPostedEvents();
}

} // namespace platform
