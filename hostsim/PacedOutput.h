#pragma once
// What goes to the client, in order: chunks of bytes, each at its own pace, and
// actions that run once the bytes queued before them have gone out (a carrier
// that comes up after CONNECT, a hang-up after the last line of a refusal).

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>

#include <deque>
#include <functional>

namespace hostsim {

class PacedOutput {
public:
  PacedOutput();

  // Bytes as they leave for the transport.
  std::function<void(const QByteArray &)> output;
  // Some queued bytes went out; what is left is QueuedBytes().
  std::function<void()> progressed;

  // bytesPerSecond 0: as fast as the transport takes them.
  void Send(QByteArray data, double bytesPerSecond, std::function<void()> after = {});
  // Drops the bytes not yet handed to the transport; the actions stay.
  void Purge();
  // Drops everything, actions included.
  void Clear();
  qsizetype QueuedBytes() const;

private:
  struct Chunk {
    QByteArray data;
    double bytesPerSecond = 0;
    std::function<void()> after;
  };

  void Pump();

  std::deque<Chunk> queue_;
  QTimer paceTimer_;
  QElapsedTimer paceClock_;
  double paceAllowance_ = 0;
};

} // namespace hostsim
