/*
 * Keeps the replies in one table, in an SQLite file or on a PostgreSQL server, over a named Qt
 * connection per store. Open connects and brings the schema up to date before it hands out a
 * store. Later reads and writes first ask Usable, which reconnects once the pause after a failure
 * is over, and run their SQL through Exec, which notes the error and drops a failed server
 * connection. A store sets a damaged SQLite file aside at most once; Record then writes its reply
 * to the fresh file.
 */
#include "history/HistoryStore.h"

#include "platform/Clock.h"
#include "platform/SystemProfile.h"
#include "responses/BatchSummary.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace history {

namespace {

// How long a writer waits for another copy of the program holding the SQLite file.
constexpr int kBusyTimeoutMs = 2000;
// Any key for the advisory lock that lets one program at a time upgrade a server's schema.
constexpr qint64 kSchemaLockKey = 7153042;

// Qt finds connections by name, so each store needs a name of its own: two stores sharing one
// would close each other's connection.
std::atomic<int> connectionCounter{0};

// Milliseconds since the first call, from a timer rather than the date, so that setting the
// system's clock does not stretch or cut a retry pause.
qint64 NowMs() {
  static QElapsedTimer clock;
  if (!clock.isValid())
    clock.start();
  return clock.elapsed();
}

// The columns every read takes, in the order FillEntry reads them.
constexpr const char *kColumns = "id, number, kind, sub_type, asked_at, user_id, status, "
                                 "reply_date, reply_time, place, signed_by";

// Reads by position: the indexes must follow kColumns. Index 11 exists only when the caller
// selects record after those columns, so withRecord must match the statement.
HistoryEntry FillEntry(const QSqlQuery &query, bool withRecord) {
  HistoryEntry entry;
  entry.id = query.value(0).toLongLong();
  entry.number = query.value(1).toString().toLatin1();
  entry.kind = query.value(2).toInt();
  entry.subType = query.value(3).toInt();
  entry.askedAt = QDateTime::fromMSecsSinceEpoch(query.value(4).toLongLong());
  entry.userId = query.value(5).toString();
  entry.status = query.value(6).toString();
  entry.date = query.value(7).toString();
  entry.time = query.value(8).toString();
  entry.place = query.value(9).toString();
  entry.signedBy = query.value(10).toString();
  if (withRecord)
    entry.record = query.value(11).toByteArray();
  return entry;
}

// Text columns hold no nulls: a null string goes in as an empty one.
QString Text(const QString &text) {
  // Qt binds a null string as SQL NULL, which the NOT NULL columns would refuse.
  return text.isNull() ? QStringLiteral("") : text;
}

// Changes a to z alone, whatever the locale. Record, Search and LatestFor all pass numbers through
// it, so a number typed in lower case finds its entry.
QString UpperAscii(const QString &text) {
  QString out = text;
  for (QChar &c : out)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
      c = QChar(c.unicode() - 'a' + 'A');
  return out;
}

// A LIKE pattern matching what starts with text: its own %, _ and \ are escaped with \.
QString StartsWithPattern(const QString &text) {
  QString pattern;
  for (const QChar c : text) {
    // For example 1Z_5 becomes 1Z\_5%, which matches numbers that start with 1Z_5 but not 1ZX5.
    if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
      pattern += QLatin1Char('\\');
    pattern += c;
  }
  return pattern + QLatin1Char('%');
}

// The schema, one step per version. A fresh store runs every step; an older one the rest.
// {0} is the key column's type, {1} the bytes type, {2} the operator class that lets a
// prefix LIKE use the number index.
const QList<QList<const char *>> kUpgradeSteps = {
    // version 1
    {"CREATE TABLE history_schema (version INTEGER NOT NULL)",
     "INSERT INTO history_schema (version) VALUES (1)",
     "CREATE TABLE replies (id {0}, number TEXT NOT NULL, kind INTEGER NOT NULL, "
     "asked_at BIGINT NOT NULL, user_id TEXT NOT NULL, status TEXT NOT NULL, "
     "reply_date TEXT NOT NULL, reply_time TEXT NOT NULL, place TEXT NOT NULL, "
     "signed_by TEXT NOT NULL, record {1} NOT NULL)",
     "CREATE INDEX replies_asked ON replies (asked_at)"},
    // version 2: the shipment sub-type, and an index for the number and its start
    {"ALTER TABLE replies ADD COLUMN sub_type INTEGER NOT NULL DEFAULT 0",
     "CREATE INDEX replies_number ON replies (number{2}, kind, asked_at)",
     "UPDATE history_schema SET version = 2"},
};

} // namespace

QString KindText(int kind) {
  switch (kind) {
  case kPackageTracking:
    return QStringLiteral("Package Tracking");
  case kDeliveryConfirmation:
    return QStringLiteral("Delivery Confirmation");
  case kReferenceTracking:
    return QStringLiteral("Reference Number Tracking");
  case kShipmentTracking:
    return QStringLiteral("Shipment Tracking");
  case kTimeInTransit:
    return QStringLiteral("Time In Transit");
  default:
    return QStringLiteral("Kind %1").arg(kind);
  }
}

// EntryForReply stores the status as this text and DeliveredFor compares with it, so a change of
// the wording would leave entries stored earlier unrecognised as delivered.
QString DeliveredStatusText() {
  return responses::ParcelStatusText(responses::ParcelStatus::Delivered);
}

HistoryStore::HistoryStore(const HistorySettings &settings)
    : settings_(settings),
      connectionName_(QStringLiteral("velantra-history-%1").arg(++connectionCounter)) {}

HistoryStore::~HistoryStore() {
  {
    // The handle must be gone before removeDatabase, which expects no user of the connection to be
    // left; hence the inner block. The false keeps Qt from opening the connection just to close
    // it.
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (db.isValid())
      db.close();
  }
  QSqlDatabase::removeDatabase(connectionName_);
}

std::unique_ptr<HistoryStore> HistoryStore::Open(const HistorySettings &settings, QString *error,
                                                 QString *notice) {
  std::unique_ptr<HistoryStore> store(new HistoryStore(settings));
  if (!store->Connect()) {
    if (error)
      *error = store->lastError_;
    return nullptr;
  }
  if (notice)
    *notice = store->notice_;
  return store;
}

// Names the store in messages: the file's path, or for a server user@host/database, without the
// password.
QString HistoryStore::Where() const {
  if (settings_.engine == HistorySettings::Engine::Sqlite)
    return QDir::toNativeSeparators(settings_.sqlitePath);
  QString where = settings_.host;
  if (!settings_.user.isEmpty())
    where = settings_.user + QLatin1Char('@') + where;
  return where + QLatin1Char('/') + settings_.database;
}

// Opens the connection, prepares it and upgrades the schema. On failure lastError_ holds the
// reason, and from the opening on a pause is set before the next try. It calls itself again only
// after setting a damaged file aside, which fills notice_ and so rules out a second round.
bool HistoryStore::Connect() {
  const bool sqlite = settings_.engine == HistorySettings::Engine::Sqlite;
  const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
  if (!QSqlDatabase::isDriverAvailable(driver)) {
    lastError_ = sqlite ? QStringLiteral("SQLite support for Qt (libqt6sql6-sqlite) is missing.")
                        : QStringLiteral("PostgreSQL support for Qt (libqt6sql6-psql) is missing.");
    return false;
  }
  if (sqlite) {
    // The database is written by SQLite itself, so a link in its place is refused rather
    // than written through; so are links for the files that go with it.
    for (const char *suffix : {"", "-wal", "-shm"}) {
      if (QFileInfo(settings_.sqlitePath + QLatin1String(suffix)).isSymLink()) {
        lastError_ = QStringLiteral("The history database %1 is a symbolic link and is not used.")
                         .arg(Where() + QLatin1String(suffix));
        return false;
      }
    }
  }
  // A closed connection stays registered with its settings, so a reconnect reuses it and only the
  // first call adds it.
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  if (!db.isValid()) {
    db = QSqlDatabase::addDatabase(driver, connectionName_);
    if (sqlite) {
      db.setDatabaseName(settings_.sqlitePath);
      db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    } else {
      db.setHostName(settings_.host);
      db.setPort(settings_.port);
      db.setDatabaseName(settings_.database);
      db.setUserName(settings_.user);
      db.setPassword(settings_.password);
      db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    }
  }
  if (!db.open()) {
    lastError_ = sqlite ? QStringLiteral("The history database %1 cannot be opened: %2")
                              .arg(Where(), db.lastError().text())
                        : QStringLiteral("The history server %1 cannot be reached or refused "
                                         "the log-on: %2")
                              .arg(Where(), db.lastError().databaseText().trimmed());
    db.close();
    // A try at an unreachable server can take seconds; during the pause Usable refuses at once
    // instead of making each call wait.
    retryAfterMs_ = NowMs() + platform::RealMs(settings_.retryPauseMs);
    return false;
  }
  connected_ = true;
  // Cleared so that only damage met by the statements that follow counts.
  damaged_ = false;
  if (Prepare() && Upgrade())
    return true;
  const bool damaged = damaged_;
  db.close();
  connected_ = false;
  // Exec has lifted the pause for a server by now. Setting it again keeps a server that accepts
  // the log-on but fails the upgrade from being tried on every call.
  retryAfterMs_ = NowMs() + platform::RealMs(settings_.retryPauseMs);
  // A damaged file is set aside once; a fresh file that fails too has another cause.
  if (!sqlite || !damaged || !notice_.isEmpty() || !SetAsideDamagedFile())
    return false;
  return Connect();
}

bool HistoryStore::IsDamage(const QSqlQuery &query) {
  bool ok = false;
  // SQLite's extended codes carry the primary code in the low byte: 267 & 0xff is 11, so a special
  // case of corruption counts as well.
  const int code = query.lastError().nativeErrorCode().toInt(&ok) & 0xff;
  constexpr int kSqliteCorrupt = 11;
  constexpr int kSqliteNotADatabase = 26;
  return ok && (code == kSqliteCorrupt || code == kSqliteNotADatabase);
}

// Runs plainSql when given, otherwise the statement already prepared and bound in query. The text
// in what completes the message "could not ...". Every failure sets lastError_ and damaged_, so
// callers must read them before they run another statement.
bool HistoryStore::Exec(QSqlQuery &query, const char *what, const QString &plainSql) {
  // Statements without values run as they are: the server driver cannot prepare BEGIN.
  if (plainSql.isEmpty() ? query.exec() : query.exec(plainSql))
    return true;
  const bool sqlite = settings_.engine == HistorySettings::Engine::Sqlite;
  lastError_ = QStringLiteral("The history %1 %2 could not %3: %4")
                   .arg(sqlite ? QStringLiteral("database") : QStringLiteral("server"), Where(),
                        QLatin1String(what), query.lastError().text().trimmed());
  damaged_ = sqlite && IsDamage(query);
  // The driver cannot tell a server that has gone from one that refused a statement, so the
  // connection is dropped and made anew on the next call (a restarted server is found at
  // once); one that cannot be made waits out a pause. A busy or full file stays open.
  if (!sqlite) {
    LoseConnection();
    // Lifts the pause that LoseConnection has just set, so it must come after that call.
    retryAfterMs_ = 0;
  }
  return false;
}

// WAL mode stays with the file, but the other two settings last only as long as the connection, so
// this runs at every connect. With NORMAL a power cut may lose the last replies but does not
// damage a WAL file.
bool HistoryStore::Prepare() {
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  if (settings_.engine != HistorySettings::Engine::Sqlite)
    return true;
  // WAL lets readers and one writer share the file; a prefix LIKE may use the number index
  // only when LIKE minds case (numbers are kept in upper case).
  for (const char *pragma : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL",
                             "PRAGMA case_sensitive_like = ON"}) {
    QSqlQuery query(db);
    if (!Exec(query, "be prepared", QLatin1String(pragma)))
      return false;
  }
  return true;
}

// Gives -1 when the store cannot be used or read, and 0 when it has no schema yet.
int HistoryStore::SchemaVersion() {
  if (!Usable())
    return -1;
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  if (!db.tables().contains(QStringLiteral("history_schema")))
    return 0;
  QSqlQuery query(db);
  if (!Exec(query, "be read", QStringLiteral("SELECT version FROM history_schema")) ||
      !query.next())
    return -1;
  return query.value(0).toInt();
}

// Looks at the version and runs the missing steps in one transaction, so a failure part of the way
// leaves the schema as it was. BEGIN IMMEDIATE takes SQLite's write lock before the version is
// read; a plain BEGIN would let two programs both see an empty file.
bool HistoryStore::Upgrade() {
  const bool sqlite = settings_.engine == HistorySettings::Engine::Sqlite;
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  const auto run = [&](const QString &sql) {
    QSqlQuery query(db);
    return Exec(query, "be upgraded", sql);
  };
  // One program at a time looks at the version and upgrades: two that start together on a
  // fresh store must not both create it.
  if (!run(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")))
    return false;
  if (!sqlite) {
    QSqlQuery lock(db);
    // The lock belongs to the transaction, so COMMIT or ROLLBACK releases it. A second program
    // waits here and then reads the version the first one left.
    lock.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
    lock.addBindValue(kSchemaLockKey);
    if (!Exec(lock, "be locked for its upgrade")) {
      run(QStringLiteral("ROLLBACK"));
      return false;
    }
  }
  int version = 0;
  {
    QSqlQuery probe(db);
    // The catalogue is asked first because selecting from a missing table would fail, and Exec
    // would then drop a server's connection.
    const QString sql =
        sqlite ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                "name = 'history_schema'")
               : QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                                "table_schema = current_schema() AND table_name = "
                                "'history_schema'");
    if (!Exec(probe, "be read", sql) || !probe.next()) {
      run(QStringLiteral("ROLLBACK"));
      return false;
    }
    if (probe.value(0).toInt() > 0) {
      QSqlQuery read(db);
      if (!Exec(read, "be read", QStringLiteral("SELECT version FROM history_schema")) ||
          !read.next()) {
        run(QStringLiteral("ROLLBACK"));
        return false;
      }
      version = read.value(0).toInt();
    }
  }
  const QString keyType =
      sqlite ? QStringLiteral("INTEGER PRIMARY KEY") : QStringLiteral("BIGSERIAL PRIMARY KEY");
  const QString bytesType = sqlite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA");
  const QString prefixOps = sqlite ? QString() : QStringLiteral(" text_pattern_ops");
  // A newer program's schema only ever adds to this one, so it is used as it is.
  for (int step = version; step < kSchemaVersion; ++step) {
    // The list at index n leads from version n to n + 1: a store at version 1 starts with index 1
    // and its old rows get sub-type 0. kSchemaVersion must not exceed the number of lists.
    for (const char *statement : kUpgradeSteps[step]) {
      const QString sql = QString::fromLatin1(statement)
                              .replace(QLatin1String("{0}"), keyType)
                              .replace(QLatin1String("{1}"), bytesType)
                              .replace(QLatin1String("{2}"), prefixOps);
      if (!run(sql)) {
        // The ROLLBACK can fail too, as it does on a server whose connection Exec has closed, and
        // would replace the message that matters.
        const QString why = lastError_;
        run(QStringLiteral("ROLLBACK"));
        lastError_ = why;
        return false;
      }
    }
  }
  return run(QStringLiteral("COMMIT"));
}

// Renames the damaged file so that the next Connect creates a new one. The connection is closed
// first, and nothing else is touched when the rename fails.
bool HistoryStore::SetAsideDamagedFile() {
  {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    db.close();
  }
  connected_ = false;
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = settings_.sqlitePath + QStringLiteral(".damaged-") + stamp;
  // A second file set aside within the same second gets -2 at its end, so an earlier one is not
  // overwritten.
  for (int n = 2; QFileInfo::exists(aside); ++n)
    aside = settings_.sqlitePath + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
  if (!QFile::rename(settings_.sqlitePath, aside)) {
    lastError_ =
        QStringLiteral("The history database %1 is damaged and cannot be set aside.").arg(Where());
    return false;
  }
  // The log belongs to the damaged file; the shared-memory index is rebuilt.
  QFile::rename(settings_.sqlitePath + QStringLiteral("-wal"), aside + QStringLiteral("-wal"));
  QFile::remove(settings_.sqlitePath + QStringLiteral("-shm"));
  // Besides telling the user, a filled notice_ marks that this store has used up its one setting
  // aside.
  notice_ = QStringLiteral("The history database %1 was damaged. It was kept as %2 and a new one "
                           "was started.")
                .arg(Where(), QDir::toNativeSeparators(aside));
  return true;
}

void HistoryStore::LoseConnection() {
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  db.close();
  connected_ = false;
  retryAfterMs_ = NowMs() + platform::RealMs(settings_.retryPauseMs);
}

// Must succeed before a method touches the database. During a pause it fails without trying; after
// it, Connect runs in full, upgrade included.
bool HistoryStore::Usable() {
  if (connected_)
    return true;
  if (NowMs() < retryAfterMs_)
    return false;
  return Connect();
}

// Stores the entry and fills in its id; the number goes in as upper case while the caller's entry
// keeps its own spelling. The second attempt serves a server connection made anew or a fresh
// SQLite file; a busy or full file fails at the first.
bool HistoryStore::Record(HistoryEntry &entry) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!Usable())
      return false;
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.prepare(QStringLiteral(
        "INSERT INTO replies (number, kind, sub_type, asked_at, user_id, status, reply_date, "
        "reply_time, place, signed_by, record) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "RETURNING id"));
    query.addBindValue(UpperAscii(QString::fromLatin1(entry.number)));
    query.addBindValue(entry.kind);
    query.addBindValue(entry.subType);
    query.addBindValue(entry.askedAt.toMSecsSinceEpoch());
    query.addBindValue(Text(entry.userId));
    query.addBindValue(Text(entry.status));
    query.addBindValue(Text(entry.date));
    query.addBindValue(Text(entry.time));
    query.addBindValue(Text(entry.place));
    query.addBindValue(Text(entry.signedBy));
    // As with the text columns, a null byte array would be bound as NULL and refused.
    query.addBindValue(entry.record.isNull() ? QByteArray("") : entry.record);
    if (Exec(query, "keep a reply")) {
      if (query.next())
        entry.id = query.value(0).toLongLong();
      return true;
    }
    // A server connection that failed is made anew once, at once: it may only have gone
    // stale while the server restarted.
    if (settings_.engine == HistorySettings::Engine::Postgres)
      continue;
    // A file found damaged now is set aside and the reply kept in a fresh one.
    if (!damaged_)
      return false;
    // Lets go of the statement on the damaged file before the connection is closed and the file
    // renamed.
    query = QSqlQuery();
    // SetAsideDamagedFile puts its own message in lastError_; the caller is to see why the reply
    // was not kept.
    const QString why = lastError_;
    if (!notice_.isEmpty() || !SetAsideDamagedFile()) {
      lastError_ = why;
      return false;
    }
    // Lets Usable open the fresh file at once for the second attempt.
    retryAfterMs_ = 0;
  }
  return false;
}

// Gives no value when the search failed and an empty list when nothing matched. Each filter adds
// its condition and its value together, because the values are bound to the question marks in
// order.
std::optional<QList<HistoryEntry>> HistoryStore::Search(const HistoryQuery &q) {
  if (!Usable())
    return std::nullopt;
  QString sql = QStringLiteral("SELECT %1 FROM replies WHERE 1 = 1").arg(QLatin1String(kColumns));
  QVariantList values;
  if (!q.numberStart.isEmpty()) {
    // The escape character is named because SQLite has none by default.
    sql += QStringLiteral(" AND number LIKE ? ESCAPE '\\'");
    values << StartsWithPattern(UpperAscii(q.numberStart));
  }
  if (q.from.isValid()) {
    sql += QStringLiteral(" AND asked_at >= ?");
    values << QDateTime(q.from, QTime(0, 0)).toMSecsSinceEpoch();
  }
  if (q.to.isValid()) {
    sql += QStringLiteral(" AND asked_at < ?");
    // The last day is included: the limit is the local midnight that starts the next day. Counting
    // by date rather than adding 24 hours stays right when the clocks change.
    values << QDateTime(q.to.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
  }
  if (!q.status.isEmpty()) {
    sql += QStringLiteral(" AND status = ?");
    values << q.status;
  }
  if (!q.userId.isEmpty()) {
    sql += QStringLiteral(" AND user_id = ?");
    values << UpperAscii(q.userId);
  }
  sql += QStringLiteral(" ORDER BY asked_at DESC, id DESC LIMIT ?");
  // A negative limit would mean no limit to SQLite and an error to PostgreSQL, so it becomes 0 and
  // finds nothing.
  values << std::max(0, q.limit);
  QSqlQuery query(QSqlDatabase::database(connectionName_, false));
  query.setForwardOnly(true);
  query.prepare(sql);
  for (const QVariant &value : values)
    query.addBindValue(value);
  if (!Exec(query, "be searched"))
    return std::nullopt;
  QList<HistoryEntry> found;
  while (query.next())
    found << FillEntry(query, false);
  return found;
}

// An unknown id and a failed read both give no value; lastError_ is set only by the failure.
std::optional<HistoryEntry> HistoryStore::Entry(qint64 id) {
  if (!Usable())
    return std::nullopt;
  QSqlQuery query(QSqlDatabase::database(connectionName_, false));
  query.prepare(
      QStringLiteral("SELECT %1, record FROM replies WHERE id = ?").arg(QLatin1String(kColumns)));
  query.addBindValue(id);
  if (!Exec(query, "be read") || !query.next())
    return std::nullopt;
  return FillEntry(query, true);
}

std::optional<HistoryEntry> HistoryStore::LatestFor(const QByteArray &number, int kind,
                                                    bool *failed) {
  // Counts as failed until the statement has run, so no value with failed at false means that the
  // number has no entry of this kind.
  if (failed)
    *failed = true;
  if (!Usable())
    return std::nullopt;
  QSqlQuery query(QSqlDatabase::database(connectionName_, false));
  query.setForwardOnly(true);
  query.prepare(QStringLiteral("SELECT %1, record FROM replies WHERE number = ? AND kind = ? "
                               "ORDER BY asked_at DESC, id DESC LIMIT 1")
                    .arg(QLatin1String(kColumns)));
  query.addBindValue(UpperAscii(QString::fromLatin1(number)));
  query.addBindValue(kind);
  if (!Exec(query, "be read"))
    return std::nullopt;
  if (failed)
    *failed = false;
  if (!query.next())
    return std::nullopt;
  return FillEntry(query, true);
}

std::optional<HistoryEntry> HistoryStore::DeliveredFor(const QByteArray &number, int kind) {
  std::optional<HistoryEntry> latest = LatestFor(number, kind);
  // Only the newest reply counts: a delivered one followed by a reply with another status is not
  // used.
  if (!latest || latest->status != DeliveredStatusText())
    return std::nullopt;
  return latest;
}

// Gives the number of entries removed, or -1 on failure. An entry asked for exactly at the cutoff
// stays.
int HistoryStore::RemoveOlderThan(const QDateTime &cutoff) {
  if (!Usable())
    return -1;
  QSqlQuery query(QSqlDatabase::database(connectionName_, false));
  query.prepare(QStringLiteral("DELETE FROM replies WHERE asked_at < ?"));
  query.addBindValue(cutoff.toMSecsSinceEpoch());
  if (!Exec(query, "be cleaned up"))
    return -1;
  return query.numRowsAffected();
}

HistoryEntry EntryForReply(int kind, int subType, const QByteArray &number, const QByteArray &body,
                           const QString &userId, const QDateTime &askedAt) {
  HistoryEntry entry;
  entry.number = number;
  entry.kind = kind;
  entry.subType = subType;
  entry.askedAt = askedAt;
  entry.userId = userId;
  entry.record = responses::ReplyEntry(number, body);
  // Relies on the four kinds lying next to each other in value. Other kinds keep the record but
  // get no status, date or place here.
  if (kind >= kPackageTracking && kind <= kShipmentTracking) {
    const responses::ReplyKind layout = kind == kDeliveryConfirmation
                                            ? responses::ReplyKind::DeliveryConfirmation
                                            : responses::ReplyKind::Tracking;
    // Summarises the record as it will later be read back, and falls back on the number and body
    // as given when it cannot be found.
    const std::optional<responses::ResponseRecord> record = responses::FindRecord(entry.record, 0);
    const responses::SummaryRow row =
        responses::SummarizeReply(layout, record.value_or(responses::ResponseRecord{number, body}));
    entry.status = responses::ParcelStatusText(row.status);
    entry.date = row.date;
    entry.time = row.time;
    entry.place = row.place;
    entry.signedBy = row.signedBy;
  }
  return entry;
}

// A null result with an empty error means the history is switched off; with a text it is the
// reason for the failure. Clearing both texts first keeps an older message from blurring that.
std::unique_ptr<HistoryStore> OpenFromSettings(const QString &installDir, QString *error,
                                               QString *notice) {
  if (error)
    error->clear();
  if (notice)
    notice->clear();
  const SettingsResult read = LoadHistorySettings(platform::ProgramSettingsPath(), installDir);
  if (!read.settings.enabled)
    return nullptr;
  if (!read.Ok()) {
    if (error)
      *error = read.error;
    return nullptr;
  }
  std::unique_ptr<HistoryStore> store = HistoryStore::Open(read.settings, error, notice);
  // A failed clean-up does not keep the store from being used. With 400 days, entries older than
  // this moment 400 days ago go; 0 skips the step.
  if (store && read.settings.keepDays > 0)
    store->RemoveOlderThan(QDateTime::currentDateTime().addDays(-read.settings.keepDays));
  return store;
}

} // namespace history
