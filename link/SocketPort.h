#pragma once
#include "link/PortDetail.h"

#include <QByteArray>
#include <QTcpSocket>

#include <deque>

namespace hostlink::detail {

// A connection to a network serial server. The socket's buffer and the input queue are
// both bounded; the protocol of the server (raw or RFC 2217) decodes what arrives.
class SocketPort : public CommPort {
public:
  SocketPort(const QString &target, const PortSettings &settings)
      : target_(target), reliable_(settings.reliable) {
    socket_.setReadBufferSize(kSocketReadBuffer);
  }

  // A connection that closed turns the status to a failure, as one never made.
  int Status() const override { return status_ < 0 || Connected() ? status_ : kFailed; }
  std::string ErrorText() const override { return error_; }
  bool IsOpen() const override { return status_ >= 0 && Connected(); }
  bool ReliableLine() const override { return reliable_; }
  int WriteChar(std::uint8_t c, int timeoutMs) override { return WriteBlock(&c, 1, timeoutMs); }
  int WriteBlock(const std::uint8_t *data, std::size_t count, int timeoutMs) override {
    if (!Connected())
      return kFailed;
    const QByteArray out = Encode(data, count);
    if (socket_.write(out) != out.size())
      return kFailed;
    return WaitWritten(socket_, timeoutMs);
  }
  int ReadChar() override {
    Pull();
    if (input_.empty())
      return kNoInput;
    const int c = input_.front();
    input_.pop_front();
    return c;
  }
  std::size_t ReadBlock(std::uint8_t *dest, std::size_t maxCount) override {
    Pull();
    const std::size_t n = std::min(maxCount, input_.size());
    std::copy_n(input_.begin(), n, dest);
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
  }
  bool WaitForInput(int timeoutMs) override {
    Pull();
    if (!input_.empty())
      return true;
    if (!Connected()) {
      SleepMs(timeoutMs);
      return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    const bool carrier = LineCarrier();
    while (input_.empty() && carrier == LineCarrier() && Connected()) {
      const qint64 left = deadline.remainingTime();
      if (left <= 0 || !socket_.waitForReadyRead(static_cast<int>(left)))
        break;
      Pull();
    }
    return !input_.empty();
  }
  bool Carrier() override {
    Pull();
    return Connected() && LineCarrier();
  }
  void FlushOutput() override {}
  void DrainInput() override {
    // Bytes that reached the system's socket buffer while the caller paused are pending
    // input too; Qt has not seen them yet.
    std::size_t dropped = 0;
    do {
      while (socket_.bytesAvailable() > 0 && dropped < kDrainLimit) {
        Pull();
        dropped += input_.size() + 1;
        input_.clear();
      }
      input_.clear();
    } while (dropped < kDrainLimit && Connected() && socket_.waitForReadyRead(0));
  }
  int WriteText(const std::string &text, int ending) override {
    const std::string bytes = WithEnding(text, ending);
    return WriteBlock(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), 4000);
  }
  void Close() override {
    if (socket_.state() == QAbstractSocket::UnconnectedState)
      return;
    if (Connected()) {
      BeforeClose();
      WaitWritten(socket_, 1000);
    }
    socket_.disconnectFromHost();
    if (socket_.state() != QAbstractSocket::UnconnectedState)
      socket_.waitForDisconnected(1000);
    socket_.abort();
  }

protected:
  // Connects; on failure Status() is negative and ErrorText() names the server.
  bool Connect(const QString &host, quint16 port) {
    socket_.connectToHost(host, port);
    if (!socket_.waitForConnected(5000)) {
      Fail(socket_.errorString().toStdString());
      return false;
    }
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return true;
  }
  void Fail(const std::string &why) {
    status_ = kFailed;
    error_ = OpenFailureText(target_, OpenFailure::Other, why);
  }
  bool Connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

  // The bytes to put on the socket for data; what arrived becomes input (and line state).
  virtual QByteArray Encode(const std::uint8_t *data, std::size_t count) const = 0;
  virtual void Decode(std::uint8_t b) = 0;
  // The carrier as the server reports it (a raw server: always on while connected).
  virtual bool LineCarrier() const { return true; }
  virtual void BeforeClose() {}

  // Decodes what the socket holds while the input queue has room.
  void Pull() {
    while (input_.size() < static_cast<std::size_t>(kQueueSize) && socket_.bytesAvailable() > 0) {
      char raw[512];
      const qint64 room = static_cast<qint64>(kQueueSize) - static_cast<qint64>(input_.size());
      const qint64 n = socket_.read(raw, std::min<qint64>(room, sizeof raw));
      if (n <= 0)
        break;
      for (qint64 i = 0; i < n; ++i)
        Decode(static_cast<std::uint8_t>(raw[i]));
    }
  }

  QTcpSocket socket_;
  std::deque<std::uint8_t> input_;

private:
  QString target_;
  bool reliable_;
  int status_ = 0;
  std::string error_;
};

} // namespace hostlink::detail
