/*
 * Drains a queue of byte chunks into a callback, at once or metered by elapsed time. Send and the
 * timer both enter Pump, which runs a chunk's action after its last byte. An empty queue stops the
 * timer and invalidates the clock, so idle time earns no bytes.
 */
#include "hostsim/PacedOutput.h"

#include <algorithm>

namespace hostsim {

PacedOutput::PacedOutput() {
  paceTimer_.setInterval(5);
  QObject::connect(&paceTimer_, &QTimer::timeout, [this] { Pump(); });
}

void PacedOutput::Send(QByteArray data, double bytesPerSecond, std::function<void()> after) {
  queue_.push_back({std::move(data), bytesPerSecond, std::move(after)});
  Pump();
}

void PacedOutput::Pump() {
  while (!queue_.empty()) {
    Chunk &front = queue_.front();
    if (front.bytesPerSecond > 0 && !front.data.isEmpty()) {
      if (!paceClock_.isValid()) {
        paceClock_.start();
        paceAllowance_ = 1;
      } else {
        // At 960 bytes per second, 5 ms earn 4.8 bytes: 4 go out and 0.8 carries over to the next
        // tick.
        paceAllowance_ += paceClock_.restart() * front.bytesPerSecond / 1000.0;
      }
      const qsizetype n =
          std::min<qsizetype>(front.data.size(), static_cast<qsizetype>(paceAllowance_));
      if (n <= 0) {
        if (!paceTimer_.isActive())
          paceTimer_.start();
        return;
      }
      paceAllowance_ -= static_cast<double>(n);
      if (output)
        output(front.data.left(n));
      front.data.remove(0, n);
      if (!front.data.isEmpty()) {
        if (!paceTimer_.isActive())
          paceTimer_.start();
        if (progressed)
          progressed();
        return;
      }
    } else if (!front.data.isEmpty() && output) {
      output(front.data);
    }
    // Moved out and popped before it runs, because the action may call Send and so re-enter Pump.
    auto after = std::move(front.after);
    queue_.pop_front();
    if (after)
      after();
  }
  paceTimer_.stop();
  paceClock_.invalidate();
  if (progressed)
    progressed();
}

void PacedOutput::Purge() {
  for (Chunk &c : queue_)
    c.data.clear();
}

void PacedOutput::Clear() {
  paceTimer_.stop();
  queue_.clear();
}

qsizetype PacedOutput::QueuedBytes() const {
  qsizetype n = 0;
  for (const Chunk &c : queue_)
    n += c.data.size();
  return n;
}

} // namespace hostsim
