#pragma once
// What the ports behind the kit interface share, inside the link only: their result
// values, their bounds, and how each port is made.

#include "link/CommKit.h"
#include "link/KitPorts.h"

#include <QDeadlineTimer>
#include <QString>
#include <QThread>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

namespace hostlink::detail {

constexpr int kFailed = -1;
constexpr int kWriteTimedOut = -2;
// What Qt may hold for a socket beyond our input queue. Past it Qt stops reading, the
// system's socket buffer fills, and TCP slows the sender down.
constexpr qint64 kSocketReadBuffer = 16 * 1024;
// Refusals of telnet options are not queued behind more than this much unsent output.
constexpr qint64 kNegotiationBacklog = 4096;
// A drain takes what has arrived, but a sender that never stops cannot hold it for ever.
constexpr std::size_t kDrainLimit = 1024 * 1024;

// Waits on the device until every queued byte has gone or the time is up.
template <typename Device> int WaitWritten(Device &device, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (device.bytesToWrite() > 0) {
    const qint64 left = deadline.remainingTime();
    if (left <= 0 || !device.waitForBytesWritten(static_cast<int>(left)))
      return device.bytesToWrite() > 0 ? kWriteTimedOut : 0;
  }
  return 0;
}

inline void SleepMs(int ms) {
  QThread::msleep(static_cast<unsigned long>(std::max(ms, 1)));
}

std::unique_ptr<CommPort> MakeSerialDevicePort(const QString &devicePath, long speed,
                                               const PortSettings &settings);
std::unique_ptr<CommPort> MakeTcpRawPort(const QString &target, const QString &host, quint16 port,
                                         const PortSettings &settings);
std::unique_ptr<CommPort> MakeRfc2217Port(const QString &target, const QString &host, quint16 port,
                                          long speed, const PortSettings &settings);
// The carrier follows the modem's CONNECT and NO CARRIER lines instead of the port's.
std::unique_ptr<CommPort> MakeModemLineCarrierPort(std::unique_ptr<CommPort> inner);
// A port that failed before it could be made, with its reason.
std::unique_ptr<CommPort> MakeFailedPort(std::string reason);

} // namespace hostlink::detail
