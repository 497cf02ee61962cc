#pragma once
// A private PostgreSQL server for one test: Debian's postgresql-15 programs, a data
// directory in a temporary directory, listening only on a Unix socket there, with one
// user who logs on by password. The server refuses to run as root, so under root it runs
// as the unprivileged user "nobody". Stopped and removed with the object.
#include "history/HistorySettings.h"

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class PostgresServer {
public:
  static constexpr char kUser[] = "vtest";
  static constexpr char kPassword[] = "s3cret-Pw";

  PostgresServer();
  ~PostgresServer();
  PostgresServer(const PostgresServer &) = delete;
  PostgresServer &operator=(const PostgresServer &) = delete;

  // True when the server programs are installed.
  static bool Installed();
  // Makes the data directory and starts the server; false with Error() on failure.
  bool Start();
  // Stops the server now (an immediate stop, as a machine going away would); Start again
  // brings it back with its data.
  void Stop();
  bool Running() const { return running_; }
  QString Error() const { return error_; }

  // History settings naming this server; the password file is written owner-only in the
  // server's directory with password.
  history::HistorySettings Settings(const QString &password = QString::fromLatin1(kPassword));

private:
  bool Run(const QStringList &arguments, int timeoutMs);

  QTemporaryDir dir_;
  bool initialised_ = false;
  bool running_ = false;
  QString error_;
};

} // namespace testsupport

// In a test: skips when the server programs are missing, or fails when CI=true.
#define QRB_REQUIRE_POSTGRES()                                                                     \
  do {                                                                                             \
    if (!testsupport::PostgresServer::Installed()) {                                               \
      if (qEnvironmentVariable("CI") == QLatin1String("true"))                                     \
        FAIL() << "postgresql-15 is not installed (scripts/install-deps.sh installs it)";          \
      GTEST_SKIP() << "postgresql-15 is not installed";                                            \
    }                                                                                              \
  } while (false)
