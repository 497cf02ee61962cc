#pragma once
// Long waits pump window events between attempts, so windows repaint and a Cancel
// button works; no wait spins a core.
#include <QObject>

namespace platform {

// Dispatches the window events already pending, without waiting for more.
void PumpOneMessage(QObject *owner = nullptr);

// Blocks until an event arrives (port input, a timer, a window event) or ms milliseconds of
// scaled time pass, then dispatches what is pending. Under a ManualClock the clock advances.
void WaitForEvents(int ms);

} // namespace platform
