#include "link/KitPorts.h"

#include "platform/SystemProfile.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <bitset>
#include <deque>

namespace kit {

namespace {

constexpr int kFailed = -1;
constexpr int kWriteTimedOut = -2;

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

// ---------------------------------------------------------------- serial device

class SerialDevicePort : public CommPort {
public:
  SerialDevicePort(const QString &path, long speed) {
    port_.setPortName(path);
    port_.setReadBufferSize(kQueueSize);
    if (!port_.open(QIODevice::ReadWrite)) {
      status_ = kFailed;
      error_ = port_.errorString().toStdString();
      return;
    }
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (speed > 0 && !port_.setBaudRate(static_cast<qint32>(speed))) {
      status_ = kFailed;
      error_ = port_.errorString().toStdString();
      port_.close();
      return;
    }
    // A pseudo-terminal has no modem lines: its carrier counts as on.
    port_.pinoutSignals();
    hasModemLines_ = port_.error() == QSerialPort::NoError;
    port_.clearError();
  }
  ~SerialDevicePort() override { Close(); }

  int Status() const override { return status_; }
  std::string ErrorText() const override { return error_; }
  int SetSpeed(long bitsPerSecond) override {
    return port_.setBaudRate(static_cast<qint32>(bitsPerSecond)) ? 0 : kFailed;
  }
  void SetDtr(bool on) override {
    if (hasModemLines_)
      port_.setDataTerminalReady(on);
    port_.clearError();
  }
  int WriteChar(std::uint8_t c, int timeoutMs) override { return WriteBlock(&c, 1, timeoutMs); }
  int WriteBlock(const std::uint8_t *data, std::size_t count, int timeoutMs) override {
    if (!port_.isOpen())
      return kFailed;
    if (port_.write(reinterpret_cast<const char *>(data), static_cast<qint64>(count)) !=
        static_cast<qint64>(count))
      return kFailed;
    return WaitWritten(port_, timeoutMs);
  }
  int ReadChar() override {
    if (!Fill())
      return kNoInput;
    char c = 0;
    return port_.getChar(&c) ? static_cast<unsigned char>(c) : kNoInput;
  }
  std::size_t ReadBlock(std::uint8_t *dest, std::size_t maxCount) override {
    if (!Fill())
      return 0;
    const qint64 n = port_.read(reinterpret_cast<char *>(dest), static_cast<qint64>(maxCount));
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  bool WaitForInput(int timeoutMs) override {
    if (!port_.isOpen()) {
      QThread::msleep(static_cast<unsigned long>(std::max(timeoutMs, 1)));
      return false;
    }
    if (port_.bytesAvailable() > 0)
      return true;
    QDeadlineTimer deadline(timeoutMs);
    if (port_.waitForReadyRead(timeoutMs) && port_.bytesAvailable() > 0)
      return true;
    // A device that fails at once (the other side of a terminal gone) must not make the
    // caller's wait spin.
    const qint64 left = deadline.remainingTime();
    if (left > 0)
      QThread::msleep(static_cast<unsigned long>(left));
    port_.clearError();
    return port_.bytesAvailable() > 0;
  }
  bool Carrier() override {
    if (!port_.isOpen())
      return false;
    if (!hasModemLines_)
      return true;
    const bool on = (port_.pinoutSignals() & QSerialPort::DataCarrierDetectSignal) != 0;
    port_.clearError();
    return on;
  }
  void FlushOutput() override { port_.clear(QSerialPort::Output); }
  void DrainInput() override {
    port_.clear(QSerialPort::Input);
    while (port_.waitForReadyRead(0))
      port_.readAll();
    port_.readAll();
  }
  int WriteText(const std::string &text, int ending) override {
    const std::string bytes = WithEnding(text, ending);
    return WriteBlock(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), 4000);
  }
  void Close() override {
    if (!port_.isOpen())
      return;
    WaitWritten(port_, 500);
    if (hasModemLines_) {
      port_.setDataTerminalReady(false);
      port_.setRequestToSend(false);
    }
    port_.close();
  }

private:
  // Takes what the device has without waiting; true when something is buffered.
  bool Fill() {
    if (!port_.isOpen())
      return false;
    if (port_.bytesAvailable() == 0)
      port_.waitForReadyRead(0);
    return port_.bytesAvailable() > 0;
  }

  QSerialPort port_;
  int status_ = 0;
  std::string error_;
  bool hasModemLines_ = false;
};

// ---------------------------------------------------------------- RFC 2217 client

namespace telnet {
constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr std::uint8_t BINARY = 0, SGA = 3, COM_PORT = 44;
} // namespace telnet

namespace com {
// Client to server; the server answers with the number plus 100.
constexpr std::uint8_t SET_BAUDRATE = 1, SET_DATASIZE = 2, SET_PARITY = 3, SET_STOPSIZE = 4,
                       SET_CONTROL = 5, NOTIFY_MODEMSTATE = 7, SET_MODEMSTATE_MASK = 11;
constexpr std::uint8_t kServerOffset = 100;
constexpr std::uint8_t CONTROL_NO_FLOW = 1, CONTROL_DTR_ON = 8, CONTROL_DTR_OFF = 9,
                       CONTROL_RTS_ON = 11, CONTROL_RTS_OFF = 12;
constexpr std::uint8_t PARITY_NONE = 1, STOP_ONE = 1;
constexpr std::uint8_t MODEM_CARRIER = 0x80, MODEM_CARRIER_DELTA = 0x08;
} // namespace com

class Rfc2217Port : public CommPort {
public:
  Rfc2217Port(const QString &host, quint16 port, long speed) {
    socket_.connectToHost(host, port);
    if (!socket_.waitForConnected(5000)) {
      status_ = kFailed;
      error_ = socket_.errorString().toStdString();
      return;
    }
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    using namespace telnet;
    const std::uint8_t hello[] = {IAC,    WILL, COM_PORT, IAC, WILL, BINARY, IAC, DO,
                                  BINARY, IAC,  WILL,     SGA, IAC,  DO,     SGA};
    Send(QByteArray(reinterpret_cast<const char *>(hello), sizeof hello));
    if (speed > 0)
      SendBaud(speed);
    Command(com::SET_DATASIZE, QByteArray(1, 8));
    Command(com::SET_PARITY, QByteArray(1, static_cast<char>(com::PARITY_NONE)));
    Command(com::SET_STOPSIZE, QByteArray(1, static_cast<char>(com::STOP_ONE)));
    Command(com::SET_CONTROL, QByteArray(1, static_cast<char>(com::CONTROL_NO_FLOW)));
    Command(com::SET_MODEMSTATE_MASK,
            QByteArray(1, static_cast<char>(com::MODEM_CARRIER | com::MODEM_CARRIER_DELTA)));
    Command(com::SET_CONTROL, QByteArray(1, static_cast<char>(com::CONTROL_DTR_ON)));
    Command(com::SET_CONTROL, QByteArray(1, static_cast<char>(com::CONTROL_RTS_ON)));
    if (WaitWritten(socket_, 4000) != 0) {
      status_ = kFailed;
      error_ = "the network serial server does not take data";
      return;
    }
    // The speed is in effect once the server confirms it; a server that never answers
    // is still used.
    if (speed > 0)
      WaitForAnswer(com::SET_BAUDRATE, 2000);
  }
  ~Rfc2217Port() override { Close(); }

  int Status() const override { return status_; }
  std::string ErrorText() const override { return error_; }
  int SetSpeed(long bitsPerSecond) override {
    if (!Connected())
      return kFailed;
    SendBaud(bitsPerSecond);
    return WaitWritten(socket_, 4000);
  }
  void SetDtr(bool on) override {
    if (!Connected())
      return;
    Command(com::SET_CONTROL,
            QByteArray(1, static_cast<char>(on ? com::CONTROL_DTR_ON : com::CONTROL_DTR_OFF)));
    WaitWritten(socket_, 500);
  }
  int WriteChar(std::uint8_t c, int timeoutMs) override { return WriteBlock(&c, 1, timeoutMs); }
  int WriteBlock(const std::uint8_t *data, std::size_t count, int timeoutMs) override {
    if (!Connected())
      return kFailed;
    QByteArray out;
    out.reserve(static_cast<qsizetype>(count) + 8);
    for (std::size_t i = 0; i < count; ++i) {
      out.append(static_cast<char>(data[i]));
      if (data[i] == telnet::IAC)
        out.append(static_cast<char>(telnet::IAC));
    }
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
      QThread::msleep(static_cast<unsigned long>(std::max(timeoutMs, 1)));
      return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    const bool carrier = carrier_;
    while (input_.empty() && carrier == carrier_ && Connected()) {
      const qint64 left = deadline.remainingTime();
      if (left <= 0 || !socket_.waitForReadyRead(static_cast<int>(left)))
        break;
      Pull();
    }
    return !input_.empty();
  }
  bool Carrier() override {
    Pull();
    return Connected() && carrier_;
  }
  void FlushOutput() override {}
  void DrainInput() override {
    input_.clear();
    while (Connected() && socket_.bytesAvailable() > 0) {
      Pull();
      input_.clear();
    }
  }
  int WriteText(const std::string &text, int ending) override {
    const std::string bytes = WithEnding(text, ending);
    return WriteBlock(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), 4000);
  }
  void Close() override {
    if (socket_.state() == QAbstractSocket::UnconnectedState)
      return;
    if (Connected()) {
      Command(com::SET_CONTROL, QByteArray(1, static_cast<char>(com::CONTROL_DTR_OFF)));
      Command(com::SET_CONTROL, QByteArray(1, static_cast<char>(com::CONTROL_RTS_OFF)));
      WaitWritten(socket_, 1000);
    }
    socket_.disconnectFromHost();
    if (socket_.state() != QAbstractSocket::UnconnectedState)
      socket_.waitForDisconnected(1000);
    socket_.abort();
  }

private:
  bool Connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

  void Send(const QByteArray &bytes) { socket_.write(bytes); }

  // One COM-PORT-OPTION sub-negotiation; 0xFF in its data is doubled.
  void Command(std::uint8_t command, const QByteArray &data) {
    using namespace telnet;
    QByteArray out;
    out.append(static_cast<char>(IAC)).append(static_cast<char>(SB));
    out.append(static_cast<char>(COM_PORT)).append(static_cast<char>(command));
    for (const char c : data) {
      out.append(c);
      if (static_cast<std::uint8_t>(c) == IAC)
        out.append(c);
    }
    out.append(static_cast<char>(IAC)).append(static_cast<char>(SE));
    Send(out);
  }

  void SendBaud(long speed) {
    const auto value = static_cast<std::uint32_t>(speed);
    QByteArray data;
    for (int shift = 24; shift >= 0; shift -= 8)
      data.append(static_cast<char>((value >> shift) & 0xFF));
    Command(com::SET_BAUDRATE, data);
  }

  void WaitForAnswer(std::uint8_t command, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    answered_.reset(command);
    while (Connected()) {
      Pull();
      if (answered_.test(command))
        break;
      const qint64 left = deadline.remainingTime();
      if (left <= 0 || !socket_.waitForReadyRead(static_cast<int>(left)))
        break;
    }
  }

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

  void Decode(std::uint8_t b) {
    using namespace telnet;
    switch (state_) {
    case State::Data:
      if (b == IAC)
        state_ = State::Iac;
      else
        input_.push_back(b);
      break;
    case State::Iac:
      if (b == IAC) {
        input_.push_back(b);
        state_ = State::Data;
      } else if (b == WILL || b == WONT || b == DO || b == DONT) {
        verb_ = b;
        state_ = State::Option;
      } else if (b == SB) {
        sub_.clear();
        state_ = State::Sub;
      } else {
        state_ = State::Data; // NOP, GA and the like
      }
      break;
    case State::Option:
      Negotiate(verb_, b);
      state_ = State::Data;
      break;
    case State::Sub:
      if (b == IAC)
        state_ = State::SubIac;
      else if (sub_.size() < 64)
        sub_.push_back(b);
      break;
    case State::SubIac:
      if (b == SE) {
        SubNegotiation();
        state_ = State::Data;
      } else {
        if (sub_.size() < 64)
          sub_.push_back(b); // a doubled IAC, or a stray byte
        state_ = State::Sub;
      }
      break;
    }
  }

  void Negotiate(std::uint8_t verb, std::uint8_t option) {
    using namespace telnet;
    const bool ours = option == BINARY || option == SGA || option == COM_PORT;
    // Options we asked for are agreed already; refuse everything else once.
    if (ours)
      return;
    if (verb == DO) {
      const std::uint8_t reply[] = {IAC, WONT, option};
      Send(QByteArray(reinterpret_cast<const char *>(reply), 3));
    } else if (verb == WILL) {
      const std::uint8_t reply[] = {IAC, DONT, option};
      Send(QByteArray(reinterpret_cast<const char *>(reply), 3));
    }
  }

  void SubNegotiation() {
    if (sub_.size() < 2 || sub_[0] != telnet::COM_PORT)
      return;
    const std::uint8_t command = sub_[1];
    if (command > com::kServerOffset)
      answered_.set(command - com::kServerOffset);
    if (command == com::NOTIFY_MODEMSTATE + com::kServerOffset && sub_.size() >= 3)
      carrier_ = (sub_[2] & com::MODEM_CARRIER) != 0;
  }

  enum class State { Data, Iac, Option, Sub, SubIac };

  QTcpSocket socket_;
  int status_ = 0;
  std::string error_;
  std::deque<std::uint8_t> input_;
  State state_ = State::Data;
  std::uint8_t verb_ = 0;
  std::vector<std::uint8_t> sub_;
  std::bitset<128> answered_; // commands the server has confirmed
  // Until the server says otherwise the line counts as up, as a device without modem
  // lines does.
  bool carrier_ = true;
};

// A port that failed before it could be made.
class FailedPort : public CommPort {
public:
  explicit FailedPort(std::string reason) : reason_(std::move(reason)) {}
  int Status() const override { return kFailed; }
  std::string ErrorText() const override { return reason_; }
  int SetSpeed(long) override { return kFailed; }
  void SetDtr(bool) override {}
  int WriteChar(std::uint8_t, int) override { return kFailed; }
  int WriteBlock(const std::uint8_t *, std::size_t, int) override { return kFailed; }
  int ReadChar() override { return kNoInput; }
  bool WaitForInput(int timeoutMs) override {
    QThread::msleep(static_cast<unsigned long>(std::max(timeoutMs, 1)));
    return false;
  }
  bool Carrier() override { return false; }
  void FlushOutput() override {}
  void DrainInput() override {}
  int WriteText(const std::string &, int) override { return kFailed; }
  void Close() override {}

private:
  std::string reason_;
};

} // namespace

std::unique_ptr<CommPort> OpenSerialDevicePort(const QString &devicePath, long speed) {
  return std::make_unique<SerialDevicePort>(devicePath, speed);
}

std::unique_ptr<CommPort> OpenRfc2217Port(const QString &host, quint16 port, long speed) {
  return std::make_unique<Rfc2217Port>(host, port, speed);
}

std::unique_ptr<CommPort> OpenPortTarget(const QString &target, long speed) {
  const QLatin1String scheme("rfc2217://");
  if (target.startsWith(scheme, Qt::CaseInsensitive)) {
    const QString rest = target.mid(scheme.size());
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const uint port = colon > 0 ? rest.mid(colon + 1).toUInt(&ok) : 0;
    if (!ok || port == 0 || port > 65535)
      return std::make_unique<FailedPort>("bad network serial address " + target.toStdString());
    QString host = rest.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
      host = host.mid(1, host.size() - 2);
    return OpenRfc2217Port(host, static_cast<quint16>(port), speed);
  }
  return OpenSerialDevicePort(target, speed);
}

QString LookUpPortTarget(int portNumber) {
  return platform::SerialPortAddress(portNumber - 1);
}

} // namespace kit
