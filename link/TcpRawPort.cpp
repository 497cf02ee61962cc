// A network serial server in raw mode: bytes as they are, the carrier follows the
// connection.
#include "link/SocketPort.h"

namespace hostlink::detail {

namespace {

class TcpRawPort : public SocketPort {
public:
  TcpRawPort(const QString &target, const QString &host, quint16 port, const PortSettings &settings)
      : SocketPort(target, settings) {
    Connect(host, port);
  }
  ~TcpRawPort() override { Close(); }
  // A raw server runs its line at the speed it was set up with, and has no DTR to set.
  int SetSpeed(long) override { return Connected() ? 0 : kFailed; }
  void SetDtr(bool) override {}

private:
  QByteArray Encode(const std::uint8_t *data, std::size_t count) const override {
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(count));
  }
  void Decode(std::uint8_t b) override { input_.push_back(b); }
};

} // namespace

std::unique_ptr<CommPort> MakeTcpRawPort(const QString &target, const QString &host, quint16 port,
                                         const PortSettings &settings) {
  return std::make_unique<TcpRawPort>(target, host, port, settings);
}

} // namespace hostlink::detail
