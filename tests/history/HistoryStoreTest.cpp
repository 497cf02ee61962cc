// The tracking history on both engines: an SQLite file in a temporary directory and a real
// PostgreSQL server that each test starts for itself.
#include "history/HistoryStore.h"
#include "responses/ResponseFile.h"
#include "tests/responses/DemoData.h"
#include "tests/support/user/PostgresServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

namespace {

using history::HistoryEntry;
using history::HistoryQuery;
using history::HistorySettings;
using history::HistoryStore;

using responsetest::Demo;

// SQLite settings for a file in dir.
HistorySettings SqliteIn(const QTemporaryDir &dir) {
  // Only the path is set. The engine keeps its default, so the SQLite tests rely on SQLite being
  // that default.
  HistorySettings settings;
  settings.sqlitePath = dir.filePath("history.db");
  return settings;
}

// The tests count on what the demo data says: 1Z4A7E2W0312345677 is delivered and signed for by J
// WALKER, 1Z9X0R5V0318877662 is in transit.
QByteArray TrackingBody(const char *number) {
  return QByteArray::fromStdString(Demo().TrackingReply(number));
}

// A fixed local time, so that the date filters and the newest-first order give the same answer on
// whatever day the tests run.
const QDateTime kMonday(QDate(2026, 12, 21), QTime(9, 30));

// The fixed 0 is the sub type, which matters only to the upgrade test; that one calls
// EntryForReply itself.
HistoryEntry Reply(const QByteArray &number, const QByteArray &body, const QDateTime &at,
                   int kind = history::kPackageTracking, const QString &user = "NCLERK1") {
  return history::EntryForReply(kind, 0, number, body, user, at);
}

// Either engine behind the same tests.
class Engine {
public:
  // Nothing is started here. A server object exists for SQLite too, but Start leaves it alone.
  explicit Engine(HistorySettings::Engine engine) : engine_(engine) {}
  // Must return true before Settings is used. For SQLite it only names a file in the temporary
  // directory, which the store creates on opening; for PostgreSQL it brings up a server, and why
  // is filled when that fails.
  bool Start(QString *why) {
    if (engine_ == HistorySettings::Engine::Sqlite) {
      settings_ = SqliteIn(dir_);
      return dir_.isValid();
    }
    if (!server_.Start()) {
      *why = server_.Error();
      return false;
    }
    settings_ = server_.Settings();
    return true;
  }
  const HistorySettings &Settings() const { return settings_; }
  testsupport::PostgresServer &Server() { return server_; }
  QTemporaryDir &Dir() { return dir_; }

private:
  HistorySettings::Engine engine_;
  QTemporaryDir dir_;
  testsupport::PostgresServer server_;
  HistorySettings settings_;
};

class HistoryStoreTest : public ::testing::TestWithParam<HistorySettings::Engine> {
protected:
  void SetUp() override {
    // Asked before the engine starts and only for the PostgreSQL parameter, so the SQLite runs do
    // not depend on a server being installed.
    if (GetParam() == HistorySettings::Engine::Postgres)
      QRB_REQUIRE_POSTGRES();
    QString why;
    ASSERT_TRUE(engine_.Start(&why)) << qPrintable(why);
  }
  // Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
  // function that returns one. The caller therefore has to assert that the store is not null
  // before using it.
  std::unique_ptr<HistoryStore> OpenStore() {
    QString error;
    std::unique_ptr<HistoryStore> store = HistoryStore::Open(engine_.Settings(), &error);
    EXPECT_NE(store, nullptr) << qPrintable(error);
    return store;
  }
  // A raw connection of the test's own, beside the store's.
  QSqlDatabase Raw(const QString &name) {
    // Qt keeps connections by name for the whole process, so the name must not be in use already.
    // The caller removes it with removeDatabase once its QSqlDatabase and QSqlQuery objects are
    // gone.
    const HistorySettings &s = engine_.Settings();
    QSqlDatabase db = QSqlDatabase::addDatabase(
        s.engine == HistorySettings::Engine::Sqlite ? "QSQLITE" : "QPSQL", name);
    // For SQLite the database name is the path of the file, and the host, port, user and password
    // set below have no meaning to its driver.
    db.setDatabaseName(s.engine == HistorySettings::Engine::Sqlite ? s.sqlitePath : s.database);
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setUserName(s.user);
    db.setPassword(s.password);
    EXPECT_TRUE(db.open()) << qPrintable(db.lastError().text());
    return db;
  }

  // A member of the fixture, so it outlives the store, which is a local of the test body: the
  // directory and the server are still there when the store closes.
  Engine engine_{GetParam()};
};

// An empty string or a null date leaves that filter out, so a case names just the filters it is
// about.
HistoryQuery Q(const QString &start = {}, const QDate &from = {}, const QDate &to = {},
               const QString &status = {}, const QString &user = {}, int limit = 2000) {
  HistoryQuery query;
  query.numberStart = start;
  query.from = from;
  query.to = to;
  query.status = status;
  query.userId = user;
  query.limit = limit;
  return query;
}

// A search that failed and one that found nothing both give an empty list. A test that has to tell
// them apart looks at the optional itself, as the reconnect test does.
QStringList Numbers(const std::optional<QList<HistoryEntry>> &found) {
  QStringList numbers;
  if (found)
    for (const HistoryEntry &e : *found)
      numbers << QString::fromLatin1(e.number);
  return numbers;
}

TEST_P(HistoryStoreTest, KeepsRepliesByteForByteAndFindsThemAgain) {
  std::unique_ptr<HistoryStore> store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->SchemaVersion(), HistoryStore::kSchemaVersion);

  // A body as the response file holds it: a zero tail where the reply arrived short, and a
  // byte above 127.
  QByteArray oddBody = TrackingBody("1Z9X0R5V0318877662");
  // The length is given because a plain literal would end at the first zero byte, and the two
  // zeros are what the test is about.
  oddBody += QByteArray("\xE9\x00\x00", 3);
  // The asking times rise down the list: Monday 9:30, 9:31, Wednesday, Thursday. The last entry
  // repeats the first one's number under another kind, so a search by number finds both.
  QList<HistoryEntry> kept = {
      Reply("1Z4A7E2W0312345677", TrackingBody("1Z4A7E2W0312345677"), kMonday),
      Reply("1Z9X0R5V0318877662", oddBody, kMonday.addSecs(60), history::kPackageTracking,
            "NCLERK2"),
      Reply("A1234567895", TrackingBody("A1234567895"), kMonday.addDays(2)),
      Reply("1Z4A7E2W0312345677", TrackingBody("1Z4A7E2W0312345677"), kMonday.addDays(3),
            history::kReferenceTracking),
  };
  // Taken by reference because Record writes the new row's id into the entry, and the lookups
  // below go by that id.
  for (HistoryEntry &entry : kept) {
    ASSERT_TRUE(store->Record(entry)) << qPrintable(store->LastError());
    EXPECT_GT(entry.id, 0);
  }

  // What was asked comes back with the summary's fields and the record as it was framed.
  const std::optional<HistoryEntry> second = store->Entry(kept[1].id);
  ASSERT_TRUE(second);
  // The record is the number and body as ReplyEntry frames them, compared whole, so a zero tail
  // cut off or a high byte converted on the way through the database would show.
  EXPECT_EQ(second->record, responses::ReplyEntry("1Z9X0R5V0318877662", oddBody));
  EXPECT_EQ(second->userId, "NCLERK2");
  EXPECT_EQ(second->askedAt, kMonday.addSecs(60));
  EXPECT_EQ(second->status, "In transit");
  const std::optional<HistoryEntry> first = store->Entry(kept[0].id);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, "Delivered");
  EXPECT_EQ(first->signedBy, "J WALKER");
  EXPECT_FALSE(first->date.isEmpty());

  struct Case {
    const char *what;
    HistoryQuery query;
    QStringList numbers; // newest first
  };
  // The entries lie on 21, 21, 23 and 24 December. The range 21 to 22 therefore keeps the two of
  // Monday, and from the 23rd on keeps the other two, the entry of the 23rd itself included. As a
  // LIKE pattern "1Z_" would match three entries and "%" all four, so an empty answer shows that
  // they were escaped. The number and the user are matched without regard to case.
  const Case cases[] = {
      {"everything",
       Q(),
       {"1Z4A7E2W0312345677", "A1234567895", "1Z9X0R5V0318877662", "1Z4A7E2W0312345677"}},
      {"a whole number", Q("A1234567895"), {"A1234567895"}},
      {"the start of a number, in any case",
       Q("1z4a"),
       {"1Z4A7E2W0312345677", "1Z4A7E2W0312345677"}},
      {"LIKE's wildcards are plain characters", Q("1Z_"), {}},
      {"a percent sign finds nothing either", Q("%"), {}},
      {"a date range",
       Q("", QDate(2026, 12, 21), QDate(2026, 12, 22)),
       {"1Z9X0R5V0318877662", "1Z4A7E2W0312345677"}},
      {"from a date on", Q("", QDate(2026, 12, 23)), {"1Z4A7E2W0312345677", "A1234567895"}},
      {"a status", Q("", {}, {}, "In transit"), {"1Z9X0R5V0318877662"}},
      {"a user", Q("", {}, {}, "", "nclerk2"), {"1Z9X0R5V0318877662"}},
      {"a quote in the number is only a character", Q("1Z'; DROP TABLE replies; --"), {}},
      {"the newest only", Q("", {}, {}, "", "", 1), {"1Z4A7E2W0312345677"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Numbers(store->Search(c.query)), c.numbers) << c.what;
  EXPECT_EQ(Numbers(store->Search({})).size(), 4) << "the table is still there";
}

TEST_P(HistoryStoreTest, LatestEntryOfANumberAndKindDecidesWhetherItIsDelivered) {
  std::unique_ptr<HistoryStore> store = OpenStore();
  ASSERT_NE(store, nullptr);
  const QByteArray delivered = TrackingBody("1Z4A7E2W0312345677");
  const QByteArray inTransit = TrackingBody("1Z9X0R5V0318877662");
  // Under package tracking the first number goes from in transit to delivered and the second goes
  // the other way. The last entry is newer than the rest and not delivered, but of another kind;
  // if kinds were mixed, it would hide the first number's delivery.
  QList<HistoryEntry> kept = {
      Reply("1Z4A7E2W0312345677", inTransit, kMonday),
      Reply("1Z4A7E2W0312345677", delivered, kMonday.addDays(1)),
      Reply("1Z9X0R5V0318877662", delivered, kMonday),
      Reply("1Z9X0R5V0318877662", inTransit, kMonday.addDays(1)),
      Reply("1Z4A7E2W0312345677", inTransit, kMonday.addDays(5), history::kReferenceTracking),
  };
  for (HistoryEntry &entry : kept)
    ASSERT_TRUE(store->Record(entry)) << qPrintable(store->LastError());

  // Asked in lower case although it was recorded in upper case: the lookup ignores case, as the
  // search does.
  const std::optional<HistoryEntry> final =
      store->DeliveredFor("1z4a7e2w0312345677", history::kPackageTracking);
  ASSERT_TRUE(final);
  EXPECT_EQ(final->id, kept[1].id);
  EXPECT_EQ(final->record, responses::ReplyEntry("1Z4A7E2W0312345677", delivered));
  EXPECT_FALSE(store->DeliveredFor("1Z9X0R5V0318877662", history::kPackageTracking))
      << "a later reply that is not delivered wins";
  EXPECT_FALSE(store->DeliveredFor("1Z4A7E2W0312345677", history::kReferenceTracking))
      << "each kind has its own latest entry";
  // Starts as true so that the check below passes only if the store itself clears it.
  bool failed = true;
  EXPECT_FALSE(store->LatestFor("1Z0000000000000000", history::kPackageTracking, &failed));
  EXPECT_FALSE(failed) << "an unknown number is no failure";
}

TEST_P(HistoryStoreTest, TwoProgramsWritingAtOnceLoseNothing) {
  { ASSERT_NE(OpenStore(), nullptr); } // the schema exists before the race starts
  const HistorySettings &s = engine_.Settings();
  // Entries per writer. With two child processes and this one, 450 rows go into the same table.
  constexpr int kEach = 150;
  QList<QProcess *> writers;
  for (const char *tag : {"AA", "BB"}) {
    auto *writer = new QProcess;
    // What a writer prints as an error appears in the test's own output, where it explains a bad
    // exit code.
    writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QString::fromLatin1(tag), QString::number(kEach)};
    // The writer is told where the store is by its arguments. For PostgreSQL it gets the path of
    // the password file, not the password, which would otherwise show in the process list.
    if (s.engine == HistorySettings::Engine::Sqlite)
      arguments << "sqlite" << s.sqlitePath;
    else
      arguments << "postgres" << s.host << QString::number(s.port) << s.user << s.passwordFile;
    writer->start(QStringLiteral(QRB_HISTORY_WRITER_PATH), arguments);
    writers << writer;
  }
  // This program writes too, while they do.
  std::unique_ptr<HistoryStore> store = OpenStore();
  ASSERT_NE(store, nullptr);
  for (int i = 0; i < kEach; ++i) {
    // CC0 to CC149. The tag in front keeps the three writers' rows apart, so they can be counted
    // by the start of the number.
    HistoryEntry entry = Reply("CC" + QByteArray::number(i), "  STATUS : DELIVERED", kMonday);
    EXPECT_TRUE(store->Record(entry)) << qPrintable(store->LastError());
  }
  // The writers must have ended before anything is counted; each gets up to two minutes, as they
  // wait for one another's locks.
  for (QProcess *writer : writers) {
    EXPECT_TRUE(writer->waitForFinished(120000));
    EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(writer->exitCode(), 0);
    delete writer;
  }
  for (const char *tag : {"AA", "BB", "CC"}) {
    // The limit is 1500 where 150 rows are expected, so a row written twice would raise the count
    // instead of being cut off.
    HistoryQuery query = Q(QString::fromLatin1(tag), {}, {}, {}, {}, 10 * kEach);
    EXPECT_EQ(Numbers(store->Search(query)).size(), kEach) << tag;
  }
}

TEST_P(HistoryStoreTest, AStoreOfTheFirstVersionIsUpgradedInPlace) {
  const bool sqlite = GetParam() == HistorySettings::Engine::Sqlite;
  {
    // The first version, as the first program that kept a history wrote it.
    QSqlDatabase db = Raw("first-version");
    QSqlQuery q(db);
    // Version 1 has no column for the sub type. The id and record columns differ by engine: SQLite
    // numbers an INTEGER PRIMARY KEY by itself where PostgreSQL needs BIGSERIAL, and the binary
    // type is BLOB in one and BYTEA in the other.
    for (const QString &sql :
         {QStringLiteral("CREATE TABLE history_schema (version INTEGER NOT NULL)"),
          QStringLiteral("INSERT INTO history_schema (version) VALUES (1)"),
          QStringLiteral("CREATE TABLE replies (id %1, number TEXT NOT NULL, kind INTEGER "
                         "NOT NULL, asked_at BIGINT NOT NULL, user_id TEXT NOT NULL, status "
                         "TEXT NOT NULL, reply_date TEXT NOT NULL, reply_time TEXT NOT NULL, "
                         "place TEXT NOT NULL, signed_by TEXT NOT NULL, record %2 NOT NULL)")
              .arg(sqlite ? "INTEGER PRIMARY KEY" : "BIGSERIAL PRIMARY KEY",
                   sqlite ? "BLOB" : "BYTEA"),
          QStringLiteral("CREATE INDEX replies_asked ON replies (asked_at)")})
      ASSERT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text());
    // The time is stored as milliseconds since the epoch, which do not depend on the time zone.
    // The record is bound as a QByteArray so that it goes in as binary data.
    q.prepare("INSERT INTO replies (number, kind, asked_at, user_id, status, reply_date, "
              "reply_time, place, signed_by, record) VALUES (?, 3, ?, 'NOLD', 'Delivered', "
              "'12/01/26', '10:00', 'ATLANTA GA', 'J WALKER', ?)");
    q.addBindValue("1Z4A7E2W0312345677");
    q.addBindValue(kMonday.toMSecsSinceEpoch());
    q.addBindValue(QByteArray("1Z4A7E2W0312345677\r\nOLD BODY|"));
    ASSERT_TRUE(q.exec()) << qPrintable(q.lastError().text());
    db.close();
  }
  // Stands after the block because the database and query objects must be destroyed first; Qt
  // warns of a connection still in use otherwise.
  QSqlDatabase::removeDatabase("first-version");

  // Opening is what upgrades: the store finds version 1 in history_schema and brings the table up
  // to date before it is handed out.
  std::unique_ptr<HistoryStore> store = OpenStore();
  ASSERT_NE(store, nullptr);
  // Written out as a number, so raising kSchemaVersion makes this line fail until the test covers
  // the new step.
  EXPECT_EQ(store->SchemaVersion(), 2);
  const std::optional<QList<HistoryEntry>> old = store->Search(Q("1Z4A"));
  ASSERT_TRUE(old);
  ASSERT_EQ(old->size(), 1);
  EXPECT_EQ(old->first().userId, "NOLD");
  // A row from before the upgrade has no sub type of its own and reads as 0.
  EXPECT_EQ(old->first().subType, 0);
  EXPECT_EQ(store->Entry(old->first().id)->record, "1Z4A7E2W0312345677\r\nOLD BODY|");
  // A sub type other than 0 shows that the upgraded table really stores the new value and does not
  // just fall back to the default.
  HistoryEntry shipment = history::EntryForReply(history::kShipmentTracking, 2, "1230007",
                                                 "  STATUS : IN TRANSIT", "NNEW", kMonday);
  ASSERT_TRUE(store->Record(shipment)) << qPrintable(store->LastError());
  EXPECT_EQ(store->Entry(shipment.id)->subType, 2);
  // Closed first, so the second opening starts from the file or server alone. It finds version 2
  // and must leave both rows, the old and the new, as they are.
  store.reset();
  // Opening again changes nothing.
  store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(Numbers(store->Search({})).size(), 2);
}

TEST_P(HistoryStoreTest, OldEntriesGo) {
  std::unique_ptr<HistoryStore> store = OpenStore();
  ASSERT_NE(store, nullptr);
  // The entries are dated from the real clock, with 401 and 399 days lying one day to either side
  // of the 400-day limit.
  const QDateTime now = QDateTime::currentDateTime();
  QList<HistoryEntry> kept = {Reply("OLD1", "x", now.addDays(-500)),
                              Reply("OLD2", "x", now.addDays(-401)),
                              Reply("NEW1", "x", now.addDays(-399)), Reply("NEW2", "x", now)};
  for (HistoryEntry &entry : kept)
    ASSERT_TRUE(store->Record(entry));
  // The return value is the number of rows removed, here the ones 500 and 401 days old.
  EXPECT_EQ(store->RemoveOlderThan(now.addDays(-400)), 2);
  EXPECT_EQ(Numbers(store->Search({})), (QStringList{"NEW2", "NEW1"}));
}

// Runs every TEST_P above once per engine; the function at the end makes the names readable, such
// as Engines/HistoryStoreTest.OldEntriesGo/Sqlite.
INSTANTIATE_TEST_SUITE_P(Engines, HistoryStoreTest,
                         ::testing::Values(HistorySettings::Engine::Sqlite,
                                           HistorySettings::Engine::Postgres),
                         [](const ::testing::TestParamInfo<HistorySettings::Engine> &info) {
                           return info.param == HistorySettings::Engine::Sqlite ? "Sqlite"
                                                                                : "Postgres";
                         });

// --- SQLite only

TEST(HistorySqliteTest, ADamagedFileIsSetAsideAndAFreshOneStarted) {
  // The damage function gets the bytes of a healthy file and returns what is to stand in its
  // place.
  struct Case {
    const char *what;
    std::function<QByteArray(const QByteArray &healthy)> damage;
  };
  const Case cases[] = {
      {"not a database at all", [](const QByteArray &) { return QByteArray(4096, 'x'); }},
      {"its schema page overwritten",
       [](const QByteArray &healthy) {
         QByteArray bytes = healthy;
         // The first 100 bytes are SQLite's file header and stay whole, so the file still passes
         // for a database and the damage comes to light when the schema behind the header is read.
         for (qsizetype i = 100; i < 4096 && i < bytes.size(); ++i)
           bytes[i] = static_cast<char>(0xA5 ^ (i * 7));
         return bytes;
       }},
  };
  for (const Case &c : cases) {
    // A new directory per case, so exactly one file set aside can be expected below.
    QTemporaryDir dir;
    const HistorySettings settings = SqliteIn(dir);
    {
      // The block closes the store before its file is changed underneath it.
      QString error;
      std::unique_ptr<HistoryStore> store = HistoryStore::Open(settings, &error);
      ASSERT_NE(store, nullptr) << qPrintable(error);
      for (int i = 0; i < 20; ++i) {
        HistoryEntry entry =
            Reply("1Z" + QByteArray::number(i), TrackingBody("A1234567895"), kMonday);
        ASSERT_TRUE(store->Record(entry));
      }
    }
    // A write-ahead log left beside the file could put good pages back over the damaged ones, so
    // both side files are removed before the damage is done.
    QFile::remove(settings.sqlitePath + "-wal");
    QFile::remove(settings.sqlitePath + "-shm");
    QFile file(settings.sqlitePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = c.damage(file.readAll());
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(damaged);
    file.close();

    QString error;
    QString notice;
    // Opening succeeds in spite of the damage: error stays for real failures, while notice tells
    // the user where the old file went.
    std::unique_ptr<HistoryStore> store = HistoryStore::Open(settings, &error, &notice);
    ASSERT_NE(store, nullptr) << c.what << ": " << qPrintable(error);
    const QStringList aside = QDir(dir.path()).entryList({"history.db.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << c.what;
    EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(dir.filePath(aside.first()))))
        << c.what << ": " << qPrintable(notice);
    QFile setAside(dir.filePath(aside.first()));
    ASSERT_TRUE(setAside.open(QIODevice::ReadOnly));
    EXPECT_EQ(setAside.readAll(), damaged) << c.what << ": kept as it was";
    HistoryEntry entry = Reply("1ZNEW", "  STATUS : DELIVERED", kMonday);
    EXPECT_TRUE(store->Record(entry)) << c.what;
    // The twenty old replies are not carried over; the fresh history holds just the entry recorded
    // after it was started.
    EXPECT_EQ(Numbers(store->Search({})), QStringList{"1ZNEW"}) << c.what;
  }
}

TEST(HistorySqliteTest, ALockedFileFailsTheRecordWithAReasonAndTheNextOneWorks) {
  QTemporaryDir dir;
  const HistorySettings settings = SqliteIn(dir);
  QString error;
  std::unique_ptr<HistoryStore> store = HistoryStore::Open(settings, &error);
  ASSERT_NE(store, nullptr) << qPrintable(error);
  {
    // A second connection to the same file, under its own name, plays the part of another program.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-copy");
    other.setDatabaseName(settings.sqlitePath);
    ASSERT_TRUE(other.open());
    QSqlQuery lock(other);
    // Holds the file's lock until the ROLLBACK below, so the store's write cannot get in.
    ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
    HistoryEntry entry = Reply("1ZLOCKED", "x", kMonday);
    EXPECT_FALSE(store->Record(entry));
    EXPECT_TRUE(store->LastError().contains(QDir::toNativeSeparators(settings.sqlitePath)))
        << qPrintable(store->LastError());
    EXPECT_TRUE(store->LastError().contains("locked")) << qPrintable(store->LastError());
    ASSERT_TRUE(lock.exec("ROLLBACK"));
    other.close();
  }
  QSqlDatabase::removeDatabase("other-copy");
  // Goes through the same store object without reopening it: a record that failed on a lock does
  // not put the store out of use.
  HistoryEntry entry = Reply("1ZFREE", "x", kMonday);
  EXPECT_TRUE(store->Record(entry)) << qPrintable(store->LastError());
}

TEST(HistorySqliteTest, ALinkInPlaceOfTheFileIsNotWrittenThrough) {
  QTemporaryDir dir;
  const QString target = dir.filePath("elsewhere.db");
  // The link points to a file that does not exist yet. SQLite would follow it and create the
  // target, so the last check shows that the store refused before opening anything.
  ASSERT_TRUE(QFile::link(target, dir.filePath("history.db")));
  QString error;
  EXPECT_EQ(HistoryStore::Open(SqliteIn(dir), &error), nullptr);
  EXPECT_TRUE(error.contains("symbolic link")) << qPrintable(error);
  EXPECT_FALSE(QFile::exists(target));
}

// --- PostgreSQL only

TEST(HistoryPostgresTest, AWrongPasswordOrAServerThatIsDownIsToldNamingTheServer) {
  QRB_REQUIRE_POSTGRES();
  testsupport::PostgresServer server;
  ASSERT_TRUE(server.Start()) << qPrintable(server.Error());
  QString error;
  // The server is up and the host is right, so the password alone can be the reason for the
  // failure.
  EXPECT_EQ(HistoryStore::Open(server.Settings("wrong"), &error), nullptr);
  EXPECT_TRUE(error.contains(server.Settings().host)) << qPrintable(error);
  EXPECT_TRUE(error.contains("password")) << qPrintable(error);
  EXPECT_FALSE(error.contains("wrong")) << "the password is never shown";

  const HistorySettings settings = server.Settings();
  server.Stop();
  EXPECT_EQ(HistoryStore::Open(settings, &error), nullptr);
  // The message names user, host and database together, in the form user@host/database.
  EXPECT_TRUE(error.contains("vtest@" + settings.host + "/postgres")) << qPrintable(error);
}

TEST(HistoryPostgresTest, AServerThatGoesAwayIsConnectedAgainAfterAPause) {
  QRB_REQUIRE_POSTGRES();
  testsupport::PostgresServer server;
  ASSERT_TRUE(server.Start()) << qPrintable(server.Error());
  HistorySettings settings = server.Settings();
  // Shortened so that the test can wait the pause out.
  settings.retryPauseMs = 200;
  QString error;
  std::unique_ptr<HistoryStore> store = HistoryStore::Open(settings, &error);
  ASSERT_NE(store, nullptr) << qPrintable(error);
  HistoryEntry first = Reply("1ZFIRST", "x", kMonday);
  ASSERT_TRUE(store->Record(first));

  server.Stop();
  // This failure starts the pause. The search right after it falls within the 200 ms and returns
  // no value, which is a failure, not an empty list.
  HistoryEntry lost = Reply("1ZLOST", "x", kMonday);
  EXPECT_FALSE(store->Record(lost));
  EXPECT_TRUE(store->LastError().contains(server.Settings().host))
      << qPrintable(store->LastError());
  EXPECT_FALSE(store->Search({})) << "not tried again before the pause is over";

  ASSERT_TRUE(server.Start()) << qPrintable(server.Error());
  // 250 ms is longer than the 200 ms pause, so the next call may connect again; the test does not
  // reopen the store.
  QThread::msleep(250);
  HistoryEntry back = Reply("1ZBACK", "x", kMonday);
  EXPECT_TRUE(store->Record(back)) << qPrintable(store->LastError());
  // The entry that failed is gone, as the store does not keep it for later. Both remaining entries
  // carry the same time, so the order shows that among equals the one recorded last comes first.
  EXPECT_EQ(Numbers(store->Search({})), (QStringList{"1ZBACK", "1ZFIRST"}));
}

// --- settings

TEST(HistorySettingsTest, ReadFromVelantraIni) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("velantra.ini");
  const QString password = dir.filePath("pw");
  struct Case {
    const char *what;
    QByteArray section;
    QFileDevice::Permissions passwordMode;
    HistorySettings::Engine engine;
    bool enabled;
    int keepDays;
    const char *errorPart; // empty: no error
  };
  const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  // A Host entry is what selects PostgreSQL. KeepDays=soon is not a number and falls back to 400
  // without an error. In the last case the group may read the password file: the engine stays
  // PostgreSQL, but the password is refused and the error tells how to put the file right.
  const Case cases[] = {
      {"no section: SQLite beside the program", "", owner, HistorySettings::Engine::Sqlite, true,
       400, ""},
      {"KeepDays", "[History]\nKeepDays=30\n", owner, HistorySettings::Engine::Sqlite, true, 30,
       ""},
      {"a bad KeepDays keeps the default", "[History]\nKeepDays=soon\n", owner,
       HistorySettings::Engine::Sqlite, true, 400, ""},
      {"switched off", "[History]\nEnabled=0\n", owner, HistorySettings::Engine::Sqlite, false, 400,
       ""},
      {"a server",
       "[History]\nHost=db.office\nUser=clerk\nPasswordFile=" + password.toUtf8() + "\n", owner,
       HistorySettings::Engine::Postgres, true, 400, ""},
      {"a password file others may read",
       "[History]\nHost=db.office\nPasswordFile=" + password.toUtf8() + "\n",
       owner | QFileDevice::ReadGroup, HistorySettings::Engine::Postgres, true, 400, "chmod 600"},
  };
  for (const Case &c : cases) {
    QFile::remove(ini);
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.section);
    file.close();
    QFile pw(password);
    ASSERT_TRUE(pw.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The line end must be dropped and the space inside kept, as the password is expected to read
    // "pass word".
    pw.write("pass word\n");
    pw.close();
    // Set explicitly, since the mode of a newly created file depends on the process's umask.
    ASSERT_TRUE(pw.setPermissions(c.passwordMode));
    const history::SettingsResult read = history::LoadHistorySettings(ini, dir.path());
    EXPECT_EQ(read.settings.engine, c.engine) << c.what;
    EXPECT_EQ(read.settings.enabled, c.enabled) << c.what;
    EXPECT_EQ(read.settings.keepDays, c.keepDays) << c.what;
    // The SQLite path is filled in for the server cases too, from the directory given as the
    // second argument.
    EXPECT_EQ(read.settings.sqlitePath, QDir(dir.path()).filePath("history.db")) << c.what;
    if (*c.errorPart == '\0') {
      EXPECT_TRUE(read.Ok()) << c.what << ": " << qPrintable(read.error);
      if (c.engine == HistorySettings::Engine::Postgres) {
        EXPECT_EQ(read.settings.password, "pass word") << c.what;
      }
    } else {
      EXPECT_TRUE(read.error.contains(QLatin1String(c.errorPart))) << c.what;
      // A refused file leaves the password empty, so it cannot be used by a caller that goes on
      // after the error.
      EXPECT_TRUE(read.settings.password.isEmpty()) << c.what;
    }
  }
}

} // namespace
