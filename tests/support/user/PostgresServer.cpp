/*
 * Runs a throwaway PostgreSQL server for tests, with its data, socket, log and password files in
 * one temporary directory. Start prepares the data directory once, then starts the server through
 * pg_ctl; Settings describes the connection, and Stop, which the destructor also calls, shuts it
 * down. The server programs go through Run, which switches to an unprivileged user under root and
 * leaves the failure text in error_.
 */
#include "tests/support/user/PostgresServer.h"

#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");
constexpr int kSocketPort = 5432;

// The command line that runs a server program as an unprivileged user when we are root.
QStringList AsServerUser(const QStringList &command) {
  if (::geteuid() != 0)
    return command;
  // PostgreSQL refuses to run as root, hence the switch. Without an entry for nobody both ids fall
  // back to 65534.
  const struct passwd *nobody = ::getpwnam("nobody");
  const QString uid = QString::number(nobody ? nobody->pw_uid : 65534);
  const QString gid = QString::number(nobody ? nobody->pw_gid : 65534);
  return QStringList{QStringLiteral("/usr/bin/setpriv"), QStringLiteral("--reuid=") + uid,
                     QStringLiteral("--regid=") + gid, QStringLiteral("--clear-groups"),
                     QStringLiteral("--")} +
         command;
}

bool ChownToServerUser(const QString &path) {
  if (::geteuid() != 0)
    return true;
  const struct passwd *nobody = ::getpwnam("nobody");
  return ::chown(QFile::encodeName(path).constData(), nobody ? nobody->pw_uid : 65534,
                 nobody ? nobody->pw_gid : 65534) == 0;
}

} // namespace

// Under root the directory must be one the server's user can reach: the system's /tmp
// rather than a private TMPDIR. Its path also stays short enough for a socket's name.
PostgresServer::PostgresServer()
    : dir_(::geteuid() == 0 ? QStringLiteral("/tmp/velantra-pg-XXXXXX")
                            : QDir::tempPath() + QStringLiteral("/velantra-pg-XXXXXX")) {}

PostgresServer::~PostgresServer() {
  Stop();
}

bool PostgresServer::Installed() {
  return QFileInfo(kBin + QStringLiteral("initdb")).isExecutable() &&
         QFileInfo(kBin + QStringLiteral("pg_ctl")).isExecutable();
}

bool PostgresServer::Run(const QStringList &arguments, int timeoutMs) {
  const QStringList command = AsServerUser(arguments);
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setWorkingDirectory(dir_.path());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  process.setProcessEnvironment(env);
  process.start(command.first(), command.mid(1));
  // A program that can't start, overruns its time, crashes or exits non-zero fails alike. Only the
  // overrun leaves a process to kill, and the second wait collects it.
  if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    error_ = QStringLiteral("%1 failed: %2")
                 .arg(arguments.first(), QString::fromLocal8Bit(process.readAll()));
    if (process.state() != QProcess::NotRunning)
      process.kill();
    process.waitForFinished(2000);
    return false;
  }
  return true;
}

bool PostgresServer::Start() {
  if (running_)
    return true;
  if (!Installed()) {
    error_ = QStringLiteral("postgresql-15 is not installed");
    return false;
  }
  if (!dir_.isValid()) {
    error_ = QStringLiteral("no temporary directory");
    return false;
  }
  const QString data = dir_.filePath(QStringLiteral("data"));
  if (!initialised_) {
    // The directory must be the server user's; its password comes from a file of its own.
    const QString pwfile = dir_.filePath(QStringLiteral("initdb-password"));
    // These steps must precede Run: under root, initdb works as the server user, which has to own
    // the directory to create data in it and the password file to read it.
    if (!platform::WriteFileAtomically(pwfile, QByteArray(kPassword) + '\n') ||
        !ChownToServerUser(dir_.path()) || !ChownToServerUser(pwfile)) {
      error_ = QStringLiteral("cannot prepare %1").arg(dir_.path());
      return false;
    }
    if (!Run({kBin + QStringLiteral("initdb"), QStringLiteral("-D"), data, QStringLiteral("-U"),
              QString::fromLatin1(kUser), QStringLiteral("--pwfile=") + pwfile,
              QStringLiteral("--auth=scram-sha-256"), QStringLiteral("--no-sync"),
              QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C")},
             120000))
      return false;
    // Set only after success. initdb refuses a data directory that has content, so a Start after
    // Stop must go straight to pg_ctl.
    initialised_ = true;
  }
  // The port number forms part of the socket's file name, .s.PGSQL.5432, and -k puts that file in
  // the temporary directory, so the sockets of two servers keep apart. fsync=off gives up crash
  // safety for speed.
  const QString options = QStringLiteral("-k %1 -c listen_addresses='' -p %2 -c fsync=off")
                              .arg(dir_.path())
                              .arg(kSocketPort);
  // pg_ctl waits up to 60 seconds for the server to be ready, less than Run's 90, so it gives up
  // first and its own report reaches error_.
  if (!Run({kBin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), data, QStringLiteral("-o"),
            options, QStringLiteral("-l"), dir_.filePath(QStringLiteral("server.log")),
            QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
            QStringLiteral("start")},
           90000)) {
    error_ += QString::fromLocal8Bit(
        platform::ReadWholeFile(dir_.filePath(QStringLiteral("server.log"))).value_or(""));
    return false;
  }
  running_ = true;
  return true;
}

void PostgresServer::Stop() {
  if (!running_)
    return;
  // Cleared before the attempt, so the destructor doesn't repeat a stop that failed. Immediate
  // mode skips the orderly shutdown, and a later start recovers from the write-ahead log.
  running_ = false;
  Run({kBin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")),
       QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
       QStringLiteral("stop")},
      60000);
}

history::HistorySettings PostgresServer::Settings(const QString &password) {
  history::HistorySettings settings;
  settings.engine = history::HistorySettings::Engine::Postgres;
  // libpq takes a host that begins with a slash as the socket's directory, not a network name.
  settings.host = dir_.path();
  settings.port = kSocketPort;
  settings.database = QStringLiteral("postgres");
  settings.user = QString::fromLatin1(kUser);
  settings.passwordFile = dir_.filePath(QStringLiteral("client-password"));
  // Each call rewrites the same file, so settings made earlier then name a file with the newest
  // password.
  platform::WriteFileAtomically(settings.passwordFile, password.toUtf8() + '\n',
                                platform::FileAccess::Private);
  settings.password = password;
  return settings;
}

} // namespace testsupport
