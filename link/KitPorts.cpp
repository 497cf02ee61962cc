#include "link/KitPorts.h"

#include "platform/SystemProfile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <deque>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kit {

namespace {

constexpr int kFailed = -1;
constexpr int kWriteTimedOut = -2;
// What Qt may hold for a socket beyond our input queue. Past it Qt stops reading, the
// system's socket buffer fills, and TCP slows the sender down.
constexpr qint64 kSocketReadBuffer = 16 * 1024;
// Refusals of telnet options are not queued behind more than this much unsent output.
constexpr qint64 kNegotiationBacklog = 4096;
// A drain takes what has arrived, but a sender that never stops cannot hold it for ever.
constexpr std::size_t kDrainLimit = 1024 * 1024;
// Room for the kit's text after "Error opening com port: " and before the closing "\n".
constexpr std::size_t kOpenTextRoom = 80 - 24 - 1;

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

void SleepMs(int ms) {
  QThread::msleep(static_cast<unsigned long>(std::max(ms, 1)));
}

// The group that may open a device (dialout on Debian), for the permission hint.
std::string DeviceGroup(const QString &path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_gid != 0)
    if (const group *g = ::getgrgid(st.st_gid))
      return g->gr_name;
  return "dialout";
}

// "name (pid n)" of the process pid, or empty when it is gone.
std::string ProcessName(const QByteArray &pid) {
  QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid)));
  if (!comm.open(QIODevice::ReadOnly))
    return {};
  const QByteArray name = comm.readLine().trimmed();
  return name.isEmpty() ? std::string() : (name + " (pid " + pid + ")").toStdString();
}

// The other process that holds the device: its lock in /proc/locks, else an open file of
// its own that is the device. Empty when none is found (or only this process holds it).
std::string DeviceHolder(const QString &path) {
  struct stat device {};
  if (::stat(QFile::encodeName(path).constData(), &device) != 0)
    return {};
  const QByteArray self = QByteArray::number(::getpid());
  QFile locks(QStringLiteral("/proc/locks"));
  if (locks.open(QIODevice::ReadOnly)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 00:19:5 0 EOF": major and minor in hex, then the inode.
    const QByteArray file = QByteArray::number(major(device.st_dev), 16).rightJustified(2, '0') +
                            ':' +
                            QByteArray::number(minor(device.st_dev), 16).rightJustified(2, '0') +
                            ':' + QByteArray::number(static_cast<qulonglong>(device.st_ino));
    for (const QByteArray &line : locks.readAll().split('\n')) {
      const QList<QByteArray> fields = line.simplified().split(' ');
      if (fields.size() >= 6 && fields[1] != "->" && fields[5] == file && fields[4] != self)
        if (const std::string name = ProcessName(fields[4]); !name.empty())
          return name;
    }
  }
  const QByteArray target = QFileInfo(path).canonicalFilePath().toLocal8Bit();
  const QDir proc(QStringLiteral("/proc"));
  for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (!pid.front().isDigit() || pid.toLatin1() == self)
      continue;
    const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
      if (fd.symLinkTarget().toLocal8Bit() == target)
        if (const std::string name = ProcessName(pid.toLatin1()); !name.empty())
          return name;
  }
  return {};
}

// ---------------------------------------------------------------- serial device

class SerialDevicePort : public CommPort {
public:
  SerialDevicePort(const QString &path, long speed, const PortSettings &settings)
      : reliable_(settings.reliable) {
    port_.setPortName(path);
    port_.setReadBufferSize(kQueueSize);
    if (!port_.open(QIODevice::ReadWrite)) {
      status_ = kFailed;
      error_ = DescribeFailure(path);
      return;
    }
    // Other serial programs lock the device they use; so do we, for as long as it is open.
    if (::flock(static_cast<int>(port_.handle()), LOCK_EX | LOCK_NB) != 0) {
      port_.close();
      status_ = kFailed;
      error_ = OpenFailureText(path, OpenFailure::Locked, DeviceHolder(path));
      return;
    }
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(settings.hardwareFlow ? QSerialPort::HardwareControl
                                               : QSerialPort::NoFlowControl);
    if (speed > 0 && !port_.setBaudRate(static_cast<qint32>(speed))) {
      status_ = kFailed;
      error_ = OpenFailureText(path, OpenFailure::Other, port_.errorString().toStdString());
      port_.close();
      return;
    }
    // A pseudo-terminal has no modem lines: its carrier counts as on while it is there.
    port_.pinoutSignals();
    hasModemLines_ = port_.error() == QSerialPort::NoError;
    port_.clearError();
  }
  ~SerialDevicePort() override { Close(); }

  // A device that went away turns the status to a failure, as one that never opened.
  int Status() const override { return lost_ ? kFailed : status_; }
  std::string ErrorText() const override { return error_; }
  bool IsOpen() const override { return port_.isOpen() && !lost_; }
  bool ReliableLine() const override { return reliable_; }
  int SetSpeed(long bitsPerSecond) override {
    return port_.setBaudRate(static_cast<qint32>(bitsPerSecond)) ? 0 : kFailed;
  }
  void SetDtr(bool on) override {
    if (hasModemLines_ && IsOpen())
      port_.setDataTerminalReady(on);
    NoteErrors();
  }
  int WriteChar(std::uint8_t c, int timeoutMs) override { return WriteBlock(&c, 1, timeoutMs); }
  int WriteBlock(const std::uint8_t *data, std::size_t count, int timeoutMs) override {
    if (!IsOpen())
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
      SleepMs(timeoutMs);
      return false;
    }
    if (port_.bytesAvailable() > 0)
      return true;
    if (lost_) {
      SleepMs(timeoutMs);
      return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    if (port_.waitForReadyRead(timeoutMs) && port_.bytesAvailable() > 0)
      return true;
    // A device that fails at once (the other side of a terminal gone, an adapter pulled
    // out) is a lost line, and must not make the caller's wait spin.
    NoteErrors();
    CheckHangUp();
    const qint64 left = deadline.remainingTime();
    if (left > 0)
      QThread::msleep(static_cast<unsigned long>(left));
    return port_.bytesAvailable() > 0;
  }
  bool Carrier() override {
    if (!IsOpen() || CheckHangUp())
      return false;
    if (!hasModemLines_)
      return true;
    const bool on = (port_.pinoutSignals() & QSerialPort::DataCarrierDetectSignal) != 0;
    NoteErrors();
    return on && !lost_;
  }
  void FlushOutput() override {
    if (IsOpen())
      port_.clear(QSerialPort::Output);
  }
  void DrainInput() override {
    if (!IsOpen())
      return;
    port_.clear(QSerialPort::Input);
    std::size_t dropped = 0;
    while (dropped < kDrainLimit && port_.waitForReadyRead(0))
      dropped += static_cast<std::size_t>(port_.readAll().size());
    port_.readAll();
    NoteErrors();
  }
  int WriteText(const std::string &text, int ending) override {
    const std::string bytes = WithEnding(text, ending);
    return WriteBlock(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), 4000);
  }
  void Close() override {
    if (!port_.isOpen())
      return;
    if (!lost_) {
      WaitWritten(port_, 500);
      if (hasModemLines_) {
        port_.setDataTerminalReady(false);
        port_.setRequestToSend(false);
      }
    }
    port_.close();
  }

private:
  // Takes what the device has without waiting; true when something is buffered.
  bool Fill() {
    if (!port_.isOpen())
      return false;
    if (port_.bytesAvailable() == 0 && !lost_) {
      port_.waitForReadyRead(0);
      NoteErrors();
    }
    return port_.bytesAvailable() > 0;
  }

  // A resource error (the device went away or cannot be read) stays a lost line.
  void NoteErrors() {
    if (port_.error() == QSerialPort::ResourceError)
      lost_ = true;
    port_.clearError();
  }

  // True (and the line lost) when the device has hung up: the other side of a terminal
  // closed, or the device itself is gone.
  bool CheckHangUp() {
    if (lost_ || !port_.isOpen())
      return lost_;
    pollfd fd{static_cast<int>(port_.handle()), POLLIN, 0};
    if (::poll(&fd, 1, 0) == 1 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
      lost_ = true;
    return lost_;
  }

  std::string DescribeFailure(const QString &path) const {
    const QByteArray native = QFile::encodeName(path);
    if (!QFileInfo::exists(path) || port_.error() == QSerialPort::DeviceNotFoundError)
      return OpenFailureText(path, OpenFailure::NotFound, {});
    if (::access(native.constData(), R_OK | W_OK) != 0 && errno == EACCES)
      return OpenFailureText(path, OpenFailure::NoPermission, DeviceGroup(path));
    // We may open it, yet it did not open: another program holds it (its lock file, or
    // the device kept for one user).
    if (port_.error() == QSerialPort::PermissionError)
      return OpenFailureText(path, OpenFailure::Locked, DeviceHolder(path));
    return OpenFailureText(path, OpenFailure::Other, port_.errorString().toStdString());
  }

  QSerialPort port_;
  int status_ = 0;
  std::string error_;
  bool hasModemLines_ = false;
  bool lost_ = false;
  bool reliable_ = false;
};

// ---------------------------------------------------------------- network serial servers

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

namespace telnet {
constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr std::uint8_t BINARY = 0, SGA = 3, COM_PORT = 44;
} // namespace telnet

namespace com {
// Client to server; the server answers with the number plus 100.
constexpr std::uint8_t SET_BAUDRATE = 1, SET_DATASIZE = 2, SET_PARITY = 3, SET_STOPSIZE = 4,
                       SET_CONTROL = 5, NOTIFY_MODEMSTATE = 7, SET_MODEMSTATE_MASK = 11;
constexpr std::uint8_t kServerOffset = 100;
constexpr std::uint8_t CONTROL_NO_FLOW = 1, CONTROL_HARDWARE_FLOW = 3, CONTROL_DTR_ON = 8,
                       CONTROL_DTR_OFF = 9, CONTROL_RTS_ON = 11, CONTROL_RTS_OFF = 12;
constexpr std::uint8_t PARITY_NONE = 1, STOP_ONE = 1;
constexpr std::uint8_t MODEM_CARRIER = 0x80, MODEM_CARRIER_DELTA = 0x08;
} // namespace com

class Rfc2217Port : public SocketPort {
public:
  Rfc2217Port(const QString &target, const QString &host, quint16 port, long speed,
              const PortSettings &settings)
      : SocketPort(target, settings) {
    if (!Connect(host, port))
      return;
    using namespace telnet;
    const std::uint8_t hello[] = {IAC,    WILL, COM_PORT, IAC, WILL, BINARY, IAC, DO,
                                  BINARY, IAC,  WILL,     SGA, IAC,  DO,     SGA};
    Send(QByteArray(reinterpret_cast<const char *>(hello), sizeof hello));
    if (speed > 0)
      SendBaud(speed);
    Command(com::SET_DATASIZE, 8);
    Command(com::SET_PARITY, com::PARITY_NONE);
    Command(com::SET_STOPSIZE, com::STOP_ONE);
    Command(com::SET_CONTROL,
            settings.hardwareFlow ? com::CONTROL_HARDWARE_FLOW : com::CONTROL_NO_FLOW);
    Command(com::SET_MODEMSTATE_MASK, com::MODEM_CARRIER | com::MODEM_CARRIER_DELTA);
    Command(com::SET_CONTROL, com::CONTROL_DTR_ON);
    Command(com::SET_CONTROL, com::CONTROL_RTS_ON);
    if (WaitWritten(socket_, 4000) != 0) {
      Fail("the network serial server does not take data");
      return;
    }
    // The speed is in effect once the server confirms it; a server that never answers
    // is still used.
    if (speed > 0)
      WaitForAnswer(com::SET_BAUDRATE, 2000);
  }
  ~Rfc2217Port() override { Close(); }

  int SetSpeed(long bitsPerSecond) override {
    if (!Connected())
      return kFailed;
    SendBaud(bitsPerSecond);
    return WaitWritten(socket_, 4000);
  }
  void SetDtr(bool on) override {
    if (!Connected())
      return;
    Command(com::SET_CONTROL, on ? com::CONTROL_DTR_ON : com::CONTROL_DTR_OFF);
    WaitWritten(socket_, 500);
  }

private:
  QByteArray Encode(const std::uint8_t *data, std::size_t count) const override {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(count) + 8);
    for (std::size_t i = 0; i < count; ++i) {
      out.append(static_cast<char>(data[i]));
      if (data[i] == telnet::IAC)
        out.append(static_cast<char>(telnet::IAC));
    }
    return out;
  }
  bool LineCarrier() const override { return carrier_; }
  void BeforeClose() override {
    Command(com::SET_CONTROL, com::CONTROL_DTR_OFF);
    Command(com::SET_CONTROL, com::CONTROL_RTS_OFF);
  }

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
  void Command(std::uint8_t command, int value) {
    Command(command, QByteArray(1, static_cast<char>(value)));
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

  void Decode(std::uint8_t b) override {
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
    // Options we asked for are agreed already; everything else stays off on both sides.
    if (ours)
      return;
    // An option stays off, so it is refused once per request: a request repeated before the
    // server took note of the refusal (its own DONT or WONT) gets no second answer, and
    // answers never pile up behind a server that does not read them.
    if (verb == DONT) {
      refusedDo_.reset(option);
      return;
    }
    if (verb == WONT) {
      refusedWill_.reset(option);
      return;
    }
    std::bitset<256> &refused = verb == DO ? refusedDo_ : refusedWill_;
    if (refused.test(option) || socket_.bytesToWrite() > kNegotiationBacklog)
      return;
    refused.set(option);
    const std::uint8_t reply[] = {IAC, verb == DO ? WONT : DONT, option};
    Send(QByteArray(reinterpret_cast<const char *>(reply), 3));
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

  State state_ = State::Data;
  std::uint8_t verb_ = 0;
  std::vector<std::uint8_t> sub_;
  std::bitset<128> answered_;    // commands the server has confirmed
  std::bitset<256> refusedDo_;   // options the server asked us to use, refused
  std::bitset<256> refusedWill_; // options the server offered, refused
  // Until the server says otherwise the line counts as up, as a device without modem
  // lines does.
  bool carrier_ = true;
};

// ---------------------------------------------------------------- carrier from the modem

// For a line without a carrier-detect wire (an adapter, a server that reports it off):
// the carrier comes on with the modem's CONNECT line and goes off with NO CARRIER and with
// the line itself. Dropping DTR alone proves nothing (the wire may not reach the modem): a
// modem that hangs up on it says NO CARRIER, which a drain reads too.
class ModemLineCarrierPort : public CommPort {
public:
  explicit ModemLineCarrierPort(std::unique_ptr<CommPort> inner) : inner_(std::move(inner)) {}
  ~ModemLineCarrierPort() override = default;

  int Status() const override { return inner_->Status(); }
  std::string ErrorText() const override { return inner_->ErrorText(); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  bool ReliableLine() const override { return inner_->ReliableLine(); }
  int SetSpeed(long bitsPerSecond) override { return inner_->SetSpeed(bitsPerSecond); }
  void SetDtr(bool on) override { inner_->SetDtr(on); }
  int WriteChar(std::uint8_t c, int timeoutMs) override { return inner_->WriteChar(c, timeoutMs); }
  int WriteBlock(const std::uint8_t *data, std::size_t count, int timeoutMs) override {
    return inner_->WriteBlock(data, count, timeoutMs);
  }
  int ReadChar() override {
    const int c = inner_->ReadChar();
    if (c >= 0)
      Observe(static_cast<std::uint8_t>(c));
    return c;
  }
  std::size_t ReadBlock(std::uint8_t *dest, std::size_t maxCount) override {
    const std::size_t n = inner_->ReadBlock(dest, maxCount);
    for (std::size_t i = 0; i < n; ++i)
      Observe(dest[i]);
    return n;
  }
  bool WaitForInput(int timeoutMs) override { return inner_->WaitForInput(timeoutMs); }
  bool Carrier() override { return carrier_ && inner_->IsOpen(); }
  void FlushOutput() override { inner_->FlushOutput(); }
  void DrainInput() override {
    // What is dropped may still say the modem hung up.
    std::uint8_t block[512];
    std::size_t drained = 0;
    for (std::size_t n; drained < kDrainLimit && (n = inner_->ReadBlock(block, sizeof block)) > 0;
         drained += n)
      for (std::size_t i = 0; i < n; ++i)
        Observe(block[i]);
    inner_->DrainInput();
    line_.clear();
  }
  int WriteText(const std::string &text, int ending) override {
    return inner_->WriteText(text, ending);
  }
  void Close() override { inner_->Close(); }

private:
  void Observe(std::uint8_t b) {
    const char c = static_cast<char>(b & 0x7F);
    if (c != '\r' && c != '\n') {
      if (line_.size() < 40)
        line_.push_back(c);
      return;
    }
    const QByteArray line = QByteArray::fromStdString(line_).trimmed().toUpper();
    line_.clear();
    // "CONNECT" alone or with its speed and protocol: never a word that only begins so.
    if (line == "CONNECT" || line.startsWith("CONNECT ") || line.startsWith("CONNECT/"))
      carrier_ = true;
    else if (line == "NO CARRIER")
      carrier_ = false;
  }

  std::unique_ptr<CommPort> inner_;
  std::string line_;
  bool carrier_ = false;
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
    SleepMs(timeoutMs);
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

std::unique_ptr<CommPort> WithCarrierRule(std::unique_ptr<CommPort> port,
                                          const PortSettings &settings) {
  if (!settings.ignoreCarrier || port->Status() < 0)
    return port;
  return std::make_unique<ModemLineCarrierPort>(std::move(port));
}

PortSettings FromProfile(const platform::SerialPortOptions &options) {
  PortSettings settings;
  settings.hardwareFlow = options.hardwareFlow;
  settings.ignoreCarrier = options.ignoreCarrier;
  settings.reliable = options.reliable;
  return settings;
}

// host and port of "scheme://host:port" (a numeric IPv6 host in brackets); false when bad.
bool SplitAddress(const QString &rest, QString *host, quint16 *port) {
  const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
  bool ok = false;
  const uint number = colon > 0 ? rest.mid(colon + 1).toUInt(&ok) : 0;
  if (!ok || number == 0 || number > 65535)
    return false;
  *host = rest.left(colon);
  if (host->startsWith(QLatin1Char('[')) && host->endsWith(QLatin1Char(']')))
    *host = host->mid(1, host->size() - 2);
  *port = static_cast<quint16>(number);
  return !host->isEmpty();
}

} // namespace

std::string OpenFailureText(const QString &device, OpenFailure kind, const std::string &detail) {
  std::string why;
  switch (kind) {
  case OpenFailure::NotFound:
    why = "no such device";
    break;
  case OpenFailure::NoPermission:
    why =
        "permission denied (join group " + (detail.empty() ? std::string("dialout") : detail) + ")";
    break;
  case OpenFailure::Locked:
    why = "in use by " + (detail.empty() ? std::string("another program") : detail);
    break;
  case OpenFailure::Other:
    why = detail.empty() ? std::string("cannot open") : detail;
    break;
  }
  // The reason and its fix matter most: a long path gives way, keeping its end.
  std::string path = device.toStdString();
  const std::size_t room = kOpenTextRoom > why.size() + 2 ? kOpenTextRoom - why.size() - 2 : 0;
  if (path.size() > room && room > 3)
    path = "..." + path.substr(path.size() - (room - 3));
  return path + ": " + why;
}

std::unique_ptr<CommPort> OpenSerialDevicePort(const QString &devicePath, long speed,
                                               const PortSettings &settings) {
  return WithCarrierRule(std::make_unique<SerialDevicePort>(devicePath, speed, settings), settings);
}

std::unique_ptr<CommPort> OpenRfc2217Port(const QString &host, quint16 port, long speed,
                                          const PortSettings &settings) {
  const QString target = QStringLiteral("rfc2217://%1:%2").arg(host).arg(port);
  return WithCarrierRule(std::make_unique<Rfc2217Port>(target, host, port, speed, settings),
                         settings);
}

std::unique_ptr<CommPort> OpenTcpRawPort(const QString &host, quint16 port,
                                         const PortSettings &settings) {
  const QString target = QStringLiteral("tcp://%1:%2").arg(host).arg(port);
  return WithCarrierRule(std::make_unique<TcpRawPort>(target, host, port, settings), settings);
}

std::unique_ptr<CommPort> OpenPortTarget(const QString &target, long speed,
                                         const PortSettings &settings) {
  for (const QLatin1String scheme : {QLatin1String("rfc2217://"), QLatin1String("tcp://")}) {
    if (!target.startsWith(scheme, Qt::CaseInsensitive))
      continue;
    QString host;
    quint16 port = 0;
    if (!SplitAddress(target.mid(scheme.size()), &host, &port))
      return std::make_unique<FailedPort>(
          OpenFailureText(target, OpenFailure::Other, "bad network serial address"));
    if (scheme == QLatin1String("tcp://"))
      return OpenTcpRawPort(host, port, settings);
    return OpenRfc2217Port(host, port, speed, settings);
  }
  return OpenSerialDevicePort(target, speed, settings);
}

std::unique_ptr<CommPort> OpenPortTarget(const QString &target, long speed) {
  return OpenPortTarget(target, speed, FromProfile(platform::SerialPortOptionsForAddress(target)));
}

QString LookUpPortTarget(int portNumber) {
  return platform::SerialPortAddress(portNumber - 1);
}

PortSettings LookUpPortSettings(int portNumber) {
  return FromProfile(platform::SerialPortOptionsFor(portNumber - 1));
}

std::string PortNotInstalledHint(int portNumber) {
  return QStringLiteral("Choose a device for COM%1 in Communications Settings, Ports... (it is "
                        "kept in [ports] of %2)")
      .arg(portNumber)
      .arg(platform::SystemProfilePath())
      .toStdString();
}

} // namespace kit
