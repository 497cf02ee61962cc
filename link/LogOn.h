#pragma once
// The log-on: dialling the primary or secondary number, the direct (P) and packet
// network (S) log-ons, the call on a leased line (L), and the access-method request that
// ends each of them. Its frames go through the frame channel, which never dials.

#include "link/FrameChannel.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace hostlink {

class LogOn : public FrameChannel {
public:
  using FrameChannel::FrameChannel;

  [[nodiscard]] int DialAndLogOn();
  [[nodiscard]] int DialNumber(const QByteArray &number);
  [[nodiscard]] int LogOnP();
  [[nodiscard]] int LogOnS();
  [[nodiscard]] int LocalCall();
  [[nodiscard]] int RequestAccessMethod();

  const std::array<std::uint8_t, 4> &AccessMethodAnswer() const { return accessAnswer_; }

private:
  // 0 when the packet network's log-on can be used; else 31 with the text saying where to
  // set it up.
  [[nodiscard]] int CheckNetworkLogOn(QString *user = nullptr, QString *password = nullptr);

  bool carrierSeenAtConnect_ = false;
  bool lastDialBusy_ = false; // the last dial that did not connect found the number busy
  std::array<std::uint8_t, 4> accessAnswer_{};
};

} // namespace hostlink
