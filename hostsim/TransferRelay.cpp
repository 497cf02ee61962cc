/*
 * Runs an external sender program on a temporary file and passes its output on in pieces; each
 * ending goes through Stop, which releases everything and calls finished. Start sets up the file,
 * a socket pair and the process, and the event loop drives the rest. The notifier calls
 * ReadSender, which gives its bytes to SenderOutput for counting, cutting and pausing, while
 * Receive feeds the process's input. A paused notifier is switched on again in LineProgressed, so
 * the owner must call that as its queue drains.
 */
#include "hostsim/TransferRelay.h"

#include "hostsim/Logger.h"
#include "hostsim/TimeScale.h"

#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hostsim {

namespace {

constexpr int kTransferIdleMs = 60000;
constexpr int kTransferIdleFloorMs = 3000;
constexpr char kReplyFileName[] = "NSPMSG";
constexpr int kSenderBufferBytes = 2048;

int IdleMs() {
  return std::max(ScaledMs(kTransferIdleMs), kTransferIdleFloorMs);
}

} // namespace

TransferRelay::TransferRelay(int session, const SimOptions &options, QObject *parent)
    : QObject(parent), session_(session), options_(options) {
  watchdog_.setSingleShot(true);
  connect(&watchdog_, &QTimer::timeout, this,
          [this] { Stop(QStringLiteral("sender idle too long")); });
}

TransferRelay::~TransferRelay() {
  finished = nullptr; // the layers it would tell may be gone already
  Shutdown();
}

QString TransferRelay::ProtocolName(int protocol) {
  static const char *names[] = {"Kermit", "XMODEM", "XMODEM-1K", "YMODEM", "ZMODEM"};
  return protocol >= 0 && protocol <= 4 ? QString::fromLatin1(names[protocol])
                                        : QStringLiteral("none");
}

void TransferRelay::Log(const QString &text) const {
  Logger::Line(session_, text);
}

// The flag goes first: Stop reads it to choose between deleting the process at once and deleting
// it later.
void TransferRelay::Shutdown() {
  shuttingDown_ = true;
  Stop(QStringLiteral("session ends"));
}

// Returns while the sender is still running. A failure during set-up also ends in Stop, so
// finished may be called before Start returns.
void TransferRelay::Start(const std::string &body) {
  bytesOut_ = 0;
  transferDir_ = std::make_unique<QTemporaryDir>();
  const QString path = transferDir_->filePath(QLatin1String(kReplyFileName));
  QFile file(path);
  if (!transferDir_->isValid() || !file.open(QIODevice::WriteOnly) ||
      file.write(body.data(), static_cast<qint64>(body.size())) !=
          static_cast<qint64>(body.size())) {
    Log(QStringLiteral("cannot write the reply file for the transfer"));
    Stop(QStringLiteral("no reply file"));
    return;
  }
  // Closing flushes QFile's buffer, so the sender, a separate process, finds the whole reply.
  file.close();
  // The senders run in the reply file's directory and name it without a path,
  // so the name on the line is just the file's own.
  const QString name = QLatin1String(kReplyFileName);
  QString program;
  QStringList args;
  switch (options_.transferProtocol) {
  case 0:
    program = QStringLiteral("gkermit");
    args = {QStringLiteral("-q"), QStringLiteral("-i"), QStringLiteral("-s"), name};
    break;
  case 1:
    program = QStringLiteral("sx");
    args = {QStringLiteral("-q"), name};
    break;
  case 2:
    program = QStringLiteral("sx");
    args = {QStringLiteral("-q"), QStringLiteral("-k"), name};
    break;
  case 3:
    program = QStringLiteral("sb");
    args = {QStringLiteral("-q"), name};
    break;
  default:
    program = QStringLiteral("sz");
    args = {QStringLiteral("-q"), name};
    break;
  }
  const QString found = QStandardPaths::findExecutable(program);
  if (found.isEmpty()) {
    Log(QStringLiteral("sender %1 is not installed: the reply cannot go out").arg(program));
    Stop(QStringLiteral("no sender"));
    return;
  }
  int pair[2];
  // Close-on-exec keeps both descriptors out of the sender; the copy that dup2 puts on its
  // standard output does not inherit the flag and stays open.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    Log(QStringLiteral("cannot make the sender's line"));
    Stop(QStringLiteral("no socket pair"));
    return;
  }
  // Small buffers make the sender block soon when nobody reads. Only the relay's end is
  // non-blocking: its drain loop must stop at an empty buffer, while the sender should wait for
  // room and not get an error.
  const int small = kSenderBufferBytes;
  ::setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  ::setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
  senderOutput_ = pair[0];
  senderNotifier_ = new QSocketNotifier(senderOutput_, QSocketNotifier::Read, this);
  connect(senderNotifier_, &QSocketNotifier::activated, this, &TransferRelay::ReadSender);

  sender_ = std::make_unique<QProcess>();
  sender_->setProgram(found);
  sender_->setArguments(args);
  sender_->setWorkingDirectory(transferDir_->path());
  // Spares a pipe for standard output; the child modifier runs after this redirection and puts the
  // socket in its place.
  sender_->setStandardOutputFile(QProcess::nullDevice());
  const int childEnd = pair[1];
  const pid_t simulator = ::getpid();
  sender_->setChildProcessModifier([childEnd, simulator] {
    // The sender dies with the simulator, however the simulator ends: a sender left
    // behind would keep calling a line nobody reads. Should the simulator be gone
    // already, the sender does not start at all.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != simulator)
      ::_exit(127);
    ::dup2(childEnd, STDOUT_FILENO);
  });
  QProcess *p = sender_.get();
  connect(p, &QProcess::readyReadStandardError, this, [this, p] {
    const QByteArray text = p->readAllStandardError().trimmed();
    if (!text.isEmpty())
      Log(QStringLiteral("sender: %1").arg(Logger::Printable(text, 200)));
  });
  // Other errors are left alone here, as a process that did start still emits finished, even after
  // a crash.
  connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError error) {
    if (sender_.get() == p && error == QProcess::FailedToStart) {
      Log(QStringLiteral("sender did not start: %1").arg(p->errorString()));
      Stop(QStringLiteral("sender did not start"));
    }
  });
  connect(p, &QProcess::finished, this, [this, p](int code, QProcess::ExitStatus) {
    if (sender_.get() != p)
      return;
    // The child is gone: whatever it wrote is in the socket buffer now.
    for (;;) {
      char buffer[4096];
      const ssize_t n = ::read(senderOutput_, buffer, sizeof buffer);
      if (n > 0)
        SenderOutput(QByteArray(buffer, static_cast<qsizetype>(n)));
      else if (!(n < 0 && errno == EINTR))
        break;
      // SenderOutput may have reached the truncation limit and called Stop, which closes the
      // descriptor this loop reads.
      if (!sender_)
        return;
    }
    Log(QStringLiteral("sender finished with code %1 after %2 bytes").arg(code).arg(bytesOut_));
    Stop(QStringLiteral("sender done"));
  });
  Log(QStringLiteral("sending %1 bytes by %2: %3 %4")
          .arg(body.size())
          .arg(ProtocolName(options_.transferProtocol), found, args.join(QLatin1Char(' '))));
  // The process must inherit childEnd before it is closed here; if the simulator kept its copy,
  // reads would never report the end of the output.
  sender_->start();
  ::close(childEnd);
  if (sender_ && sender_->processId() > 0)
    Log(QStringLiteral("sender is process %1").arg(sender_->processId()));
  watchdog_.start(IdleMs());
}

// Resumes below 1024 queued bytes after a pause above 2048, so a queue at 1500 changes nothing and
// the notifier does not flicker.
void TransferRelay::LineProgressed() {
  if (senderNotifier_ && !senderNotifier_->isEnabled() && sender_ &&
      (!queuedBytes || queuedBytes() < kSenderBufferBytes / 2))
    senderNotifier_->setEnabled(true);
}

void TransferRelay::ReadSender() {
  if (senderOutput_ < 0)
    return;
  char buffer[4096];
  const ssize_t n = ::read(senderOutput_, buffer, sizeof buffer);
  // An error such as EAGAIN needs no action, since the notifier fires again. At the end of output
  // the socket stays readable, so the notifier would fire without pause if left on.
  if (n > 0)
    SenderOutput(QByteArray(buffer, static_cast<qsizetype>(n)));
  else if (n == 0 && senderNotifier_)
    senderNotifier_->setEnabled(false); // the sender closed its output
}

// With a limit of 1000 and 900 bytes out, a block of 300 is cut to 100 and the transfer stops. A
// block of 100 just fills the limit and passes; the stop comes with the next block. A negative
// limit means no cut.
void TransferRelay::SenderOutput(QByteArray out) {
  if (options_.truncateReply >= 0 && bytesOut_ + out.size() > options_.truncateReply) {
    out.truncate(std::max<long>(0, options_.truncateReply - bytesOut_));
    bytesOut_ += out.size();
    if (send)
      send(out);
    Stop(QStringLiteral("reply truncated"));
    return;
  }
  bytesOut_ += out.size();
  if (send)
    send(out);
  watchdog_.start(IdleMs());
  if (senderNotifier_ && queuedBytes && queuedBytes() > kSenderBufferBytes)
    senderNotifier_->setEnabled(false);
}

void TransferRelay::Receive(const QByteArray &bytes) {
  if (sender_ && sender_->state() != QProcess::NotRunning) {
    sender_->write(bytes);
    watchdog_.start(IdleMs());
  }
}

void TransferRelay::Stop(const QString &why) {
  watchdog_.stop();
  // The notifier goes before its descriptor is closed, since the system may give the same number
  // to another file.
  if (senderNotifier_) {
    delete senderNotifier_;
    senderNotifier_ = nullptr;
  }
  if (senderOutput_ >= 0) {
    ::close(senderOutput_);
    senderOutput_ = -1;
  }
  if (sender_) {
    // Taken out of sender_ and disconnected first: waitForFinished can emit finished, whose
    // handler would otherwise call Stop again.
    QProcess *p = sender_.release();
    p->disconnect(this);
    if (p->state() != QProcess::NotRunning) {
      Log(QStringLiteral("stopping the sender: %1").arg(why));
      p->kill();
      p->waitForFinished(2000);
    }
    // This may run inside one of the process's own signals: delete it later,
    // unless the session itself is going away.
    if (shuttingDown_)
      delete p;
    else
      p->deleteLater();
  }
  transferDir_.reset();
  if (finished)
    finished();
}

} // namespace hostsim
