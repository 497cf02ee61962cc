/*
 * Works out where the history is kept and for how long, from defaults overlaid with the [History]
 * section. Values that are missing or out of range leave the default in place, and only a password
 * file that cannot be used sets an error. The password is read last, and only when a Host selects
 * the server.
 */
#include "history/HistorySettings.h"

#include "platform/PrivateFile.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace history {

QString DefaultSqlitePath(const QString &installDir) {
  return QDir(installDir).filePath(QStringLiteral("history.db"));
}

QString DefaultPasswordFile() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty())
    config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/velantra/history-password");
}

SettingsResult LoadHistorySettings(const QString &iniPath, const QString &installDir) {
  SettingsResult result;
  HistorySettings &s = result.settings;
  s.sqlitePath = DefaultSqlitePath(installDir);
  if (!QFileInfo::exists(iniPath))
    return result;
  const QSettings ini(iniPath, QSettings::IniFormat);
  const auto text = [&ini](const char *key) {
    return ini.value(QStringLiteral("History/") + QLatin1String(key)).toString().trimmed();
  };
  const QString enabled = text("Enabled").toLower();
  // Only these four words switch the history off, in upper or lower case; a missing or misspelt
  // value leaves it on.
  s.enabled = !(enabled == QLatin1String("0") || enabled == QLatin1String("no") ||
                enabled == QLatin1String("false") || enabled == QLatin1String("off"));
  bool ok = false;
  // Empty text, text that is no number and negative numbers keep the default; 0 is taken and means
  // no clean-up.
  const int days = text("KeepDays").toInt(&ok);
  if (ok && days >= 0)
    s.keepDays = days;
  s.host = text("Host");
  // Without a Host the engine stays SQLite and neither the server's keys nor a password file is
  // read.
  if (s.host.isEmpty())
    return result;
  s.engine = HistorySettings::Engine::Postgres;
  const int port = text("Port").toInt(&ok);
  if (ok && port > 0 && port < 65536)
    s.port = port;
  if (!text("Database").isEmpty())
    s.database = text("Database");
  s.user = text("User");
  s.passwordFile = text("PasswordFile");
  if (s.passwordFile.isEmpty())
    s.passwordFile = DefaultPasswordFile();
  const platform::PrivateFileRead read = platform::ReadOwnerOnlyFile(s.passwordFile);
  switch (read.status) {
  case platform::PrivateFileRead::Status::Ok: {
    // The password is the first line alone, so a line break at the end of the file does not become
    // part of it.
    const QList<QByteArray> lines = platform::SplitLines(read.data, 1);
    s.password = lines.isEmpty() ? QString() : QString::fromUtf8(lines.first());
    break;
  }
  case platform::PrivateFileRead::Status::Missing:
    break; // a server that trusts this user (peer or certificate log-on) needs none
  case platform::PrivateFileRead::Status::TooOpen:
    result.error = QStringLiteral("The history server's password in %1 can be read by other users "
                                  "and is not used. Make it private with: chmod 600 %1")
                       .arg(s.passwordFile);
    break;
  case platform::PrivateFileRead::Status::Unreadable:
    result.error =
        QStringLiteral("The history server's password in %1 cannot be read.").arg(s.passwordFile);
    break;
  }
  return result;
}

} // namespace history
