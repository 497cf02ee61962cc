// qrb-hostsim: the carrier host simulator. See --help.

#include "hostsim/HostData.h"
#include "hostsim/Logger.h"
#include "hostsim/Options.h"
#include "hostsim/Server.h"
#include "hostsim/TimeScale.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>

namespace {

// Flushes at once because stdout is fully buffered when it is a pipe or file; a program waiting
// there for the port or the device path would otherwise see nothing until exit.
void Print(const QString &text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("qrb-hostsim"));

  QString message;
  int exitCode = 0;
  auto options = hostsim::ParseOptions(QCoreApplication::arguments(), &message, &exitCode);
  if (!options) {
    // No options with exit code 0 means the text itself was asked for, so it goes to stdout; any
    // other code is a usage error for stderr.
    if (exitCode == 0)
      std::fprintf(stdout, "%s\n", qPrintable(message));
    else
      std::fprintf(stderr, "qrb-hostsim: %s\nTry 'qrb-hostsim --help'.\n", qPrintable(message));
    return exitCode;
  }
  // Zero or below leaves the factor to QRB_TIME_SCALE.
  if (options->timeScale > 0)
    hostsim::SetTimeScale(options->timeScale);
  if (!hostsim::Logger::Open(options->logPath, options->verbose)) {
    std::fprintf(stderr, "qrb-hostsim: cannot open the log %s\n", qPrintable(options->logPath));
    return 2;
  }
  hostsim::Logger::SetSecret(options->networkPassword);

  const QString dataPath =
      options->dataPath.isEmpty() ? hostsim::HostData::DefaultPath() : options->dataPath;
  QString error;
  auto data = hostsim::HostData::Load(dataPath, &error);
  if (!data) {
    std::fprintf(stderr, "qrb-hostsim: %s\n", qPrintable(error));
    return 2;
  }

  // Comes after loading, so a data file that fails to load still ends in 2, and before the
  // simulator exists, so no transport starts.
  if (options->listData) {
    Print(QString::fromStdString(data->Summary()));
    return 0;
  }

  // SIGTERM, SIGINT and SIGHUP end the event loop, so that senders are stopped and
  // the pseudo-terminal link is removed.
  platform::TerminationSignals endSignals(&app, {SIGTERM, SIGINT, SIGHUP});
  QObject::connect(&endSignals, &platform::TerminationSignals::Received, &app,
                   &QCoreApplication::quit);
  // Writing to a pipe or socket whose reader is gone would otherwise kill the process; ignored,
  // the write just fails with EPIPE.
  std::signal(SIGPIPE, SIG_IGN);

  // The simulator gets its own copy of the options, which are still read below, but the data is
  // moved out and must not be used afterwards.
  hostsim::HostSimulator simulator(*options, std::move(*data));
  if (!simulator.Start(&error)) {
    std::fprintf(stderr, "qrb-hostsim: %s\n", qPrintable(error));
    return 1;
  }
  if (options->rfc2217) {
    Print(QStringLiteral("RFC2217 %1:%2\n").arg(options->listenAddress).arg(simulator.Port()));
    if (!options->portFile.isEmpty()) {
      QFile file(options->portFile);
      if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::number(simulator.Port()) + '\n');
    }
  }
  if (options->pty)
    Print(QStringLiteral("PTY %1\n").arg(simulator.PtyPath()));
  const int result = QCoreApplication::exec();
  if (!options->ptyLink.isEmpty())
    QFile::remove(options->ptyLink);
  return result;
}
