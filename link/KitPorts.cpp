#include "link/KitPorts.h"

#include "platform/SystemProfile.h"

namespace kit {

namespace {
// A port that failed to open: every operation fails.
class FailedPort : public CommPort {
public:
  explicit FailedPort(std::string reason) : reason_(std::move(reason)) {}
  int Status() const override { return -1; }
  std::string ErrorText() const override { return reason_; }
  int SetSpeed(long) override { return -1; }
  void SetDtr(bool) override {}
  int WriteChar(std::uint8_t, int) override { return -1; }
  int WriteBlock(const std::uint8_t *, std::size_t, int) override { return -1; }
  int ReadChar() override { return kNoInput; }
  bool WaitForInput(int) override { return false; }
  bool Carrier() override { return false; }
  void FlushOutput() override {}
  void DrainInput() override {}
  int WriteText(const std::string &, int) override { return -1; }
  void Close() override {}

private:
  std::string reason_;
};
} // namespace

std::unique_ptr<CommPort> OpenSerialDevicePort(const QString &devicePath, long) {
  return std::make_unique<FailedPort>("cannot open " + devicePath.toStdString());
}

std::unique_ptr<CommPort> OpenRfc2217Port(const QString &host, quint16, long) {
  return std::make_unique<FailedPort>("cannot connect to " + host.toStdString());
}

std::unique_ptr<CommPort> OpenPortTarget(const QString &target, long speed) {
  if (target.startsWith(QLatin1String("rfc2217://"), Qt::CaseInsensitive)) {
    const QString rest = target.mid(10);
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    return OpenRfc2217Port(rest.left(colon), rest.mid(colon + 1).toUShort(), speed);
  }
  return OpenSerialDevicePort(target, speed);
}

QString LookUpPortTarget(int portNumber) {
  return platform::SerialPortAddress(portNumber - 1);
}

} // namespace kit
