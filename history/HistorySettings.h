#pragma once
// Where the tracking history lives. Without a [History] Host in velantra.ini it is the
// SQLite file "history.db" in the installation directory; with one it is that PostgreSQL
// server:
//
//   [History]
//   Host=db.office.example    ; a name, an address, or a socket directory (/run/postgresql)
//   Port=5432
//   Database=velantra
//   User=clerk
//   PasswordFile=/home/clerk/.config/velantra/history-password   ; owner-only, like the
//                                                                 ; network log-on's file
//   KeepDays=400              ; entries older than this go at start; 0 keeps everything
//   Enabled=0                 ; keeps no history at all
#include <QString>

namespace history {

struct HistorySettings {
  enum class Engine { Sqlite, Postgres };
  Engine engine = Engine::Sqlite;
  bool enabled = true;
  QString sqlitePath; // native path of the SQLite file
  QString host;
  int port = 5432;
  QString database = QStringLiteral("velantra");
  QString user;
  QString passwordFile;
  QString password; // read from passwordFile; never shown or logged
  int keepDays = 400;
  // How long a server that cannot be reached is left alone before it is tried again.
  int retryPauseMs = 30000;
};

inline constexpr int kDefaultKeepDays = 400;

// "history.db" in installDir.
QString DefaultSqlitePath(const QString &installDir);
// $XDG_CONFIG_HOME/velantra/history-password (~/.config when unset).
QString DefaultPasswordFile();

struct SettingsResult {
  HistorySettings settings;
  QString error; // a password file that is missing, open to others or unreadable
  bool Ok() const { return error.isEmpty(); }
};

// Reads [History] of iniPath (a missing file or section: SQLite in installDir).
SettingsResult LoadHistorySettings(const QString &iniPath, const QString &installDir);

} // namespace history
