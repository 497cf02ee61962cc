// A serial device: real DTR and carrier detect; a pseudo-terminal has no modem lines and
// reports its carrier as on while it is there. The device is locked while open.
#include "link/PortDetail.h"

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

namespace hostlink::detail {

namespace {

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

} // namespace

std::unique_ptr<CommPort> MakeSerialDevicePort(const QString &devicePath, long speed,
                                               const PortSettings &settings) {
  return std::make_unique<SerialDevicePort>(devicePath, speed, settings);
}

} // namespace hostlink::detail
