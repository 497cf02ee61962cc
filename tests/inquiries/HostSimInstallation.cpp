/*
 * Prepares a throwaway installation in a temporary directory, wires its COM1 to a simulator child
 * process, and gives tests two ways to wait on the event loop. The constructor saves the current
 * directory and QRB_SYSTEM_INI, Start points both at the temporary directory, and the destructor
 * restores them. Start needs the simulator running first, because the port it reports goes into
 * the ini file. Poller works from a timer and so also runs inside nested event loops, while
 * PumpUntil drives the loop itself.
 */
#include "HostSimInstallation.h"

#include "link/Line.h"
#include "platform/Paths.h"
#include "profile/ProfileStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

namespace inquirytest {

namespace {

bool WriteFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

HostSimInstallation::HostSimInstallation() {
  // A time scale already set in the environment wins over the default of 0.01.
  if (qEnvironmentVariableIsEmpty("QRB_TIME_SCALE"))
    qputenv("QRB_TIME_SCALE", "0.01");
  previousDirectory_ = QDir::currentPath();
  previousSystemIni_ = qgetenv("QRB_SYSTEM_INI");
  ResetLinkState();
}

HostSimInstallation::~HostSimInstallation() {
  ResetLinkState();
  simulator_.Stop();
  profile::SetCurrentUserId(QString());
  // Leave the temporary directory before dir_ is destroyed and removes it.
  QDir::setCurrent(previousDirectory_);
  // qgetenv returns a null array for an unset variable, so a variable that was unset ends up unset
  // again, not empty.
  if (previousSystemIni_.isNull())
    qunsetenv("QRB_SYSTEM_INI");
  else
    qputenv("QRB_SYSTEM_INI", previousSystemIni_);
}

bool HostSimInstallation::Start(const QStringList &simulatorArguments, int transferMethod) {
  if (!dir_.isValid()) {
    error_ = "no temporary directory";
    return false;
  }
  const QString root = dir_.path();
  const QString userDir = root + "/DAT/" + kUserId;
  QDir().mkpath(userDir + "/TMP");

  // Port 0 lets the simulator choose; the caller's arguments follow the defaults.
  QStringList arguments{
      "--port", "0", "--log", root + "/hostsim.log", "--transfer", QString::number(transferMethod)};
  arguments += simulatorArguments;
  simulator_.Process().setProcessChannelMode(QProcess::ForwardedErrorChannel);
  if (!simulator_.Start(arguments) || simulator_.Port() == 0) {
    error_ = "qrb-hostsim named no port: " + simulator_.Process().errorString();
    return false;
  }
  const QByteArray port = QByteArray::number(simulator_.Port());

  const QString ini = root + "/system.ini";
  WriteFile(ini, "[ports]\r\nCOM1=rfc2217://127.0.0.1:" + port + "\r\n");
  qputenv("QRB_SYSTEM_INI", QFile::encodeName(ini));

  profile::UserProfile user{profile::UserProfile::NoLoad{}};
  user.SetUserId(kUserId);
  user.SetShipperNumber(kShipperNumber);
  profile::CommSettings comm{profile::CommSettings::NoLoad{}};
  comm.FillEmptyWithDefaults();
  comm.SetField(profile::CommField::AccessMethod, accessMethod_);
  comm.SetField(profile::CommField::PortIndex, "0");
  comm.SetField(profile::CommField::Speed, "9600");
  comm.SetField(profile::CommField::TransferMethod, QByteArray::number(transferMethod));
  if (!user.SaveTo(userDir + "/sys.dat") || !comm.SaveTo(userDir + "/log.fil")) {
    error_ = "cannot write the user's files";
    return false;
  }
  // The directory and the signed-in user change only once both files are written, so an earlier
  // failure leaves them alone.
  QDir::setCurrent(root);
  profile::SetCurrentUserId(kUserId);
  return true;
}

// A missing file and an empty one both give an empty array.
QByteArray HostSimInstallation::ResponseFile() const {
  QFile file(dir_.path() + "/DAT/" + kUserId + "/TMP/PTSRESP.TXT");
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString HostSimInstallation::SimulatorLog() const {
  QFile file(dir_.path() + "/hostsim.log");
  return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

struct Poller::Impl {
  QTimer timer;
  std::function<bool()> step;
  bool done = false;
};

Poller::Poller(std::function<bool()> step) : impl_(new Impl) {
  impl_->step = std::move(step);
  impl_->timer.setInterval(5);
  QObject::connect(&impl_->timer, &QTimer::timeout, [impl = impl_] {
    if (impl->done)
      return;
    // A step may open a modal box that pumps this timer again; keep steps from nesting.
    impl->done = true;
    // False re-arms the next tick; true leaves the timer ticking with nothing to do.
    impl->done = impl->step();
  });
  impl_->timer.start();
}

Poller::~Poller() {
  delete impl_;
}

bool PumpUntil(const std::function<bool()> &done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // timeout of 0.
  while (!done()) {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

} // namespace inquirytest
