// The tracking history on both engines: what keeping one reply costs (goal: under 1 ms),
// and a search by number, and by its start, among 100,000 entries (goal: under 50 ms).
// SQLite runs in a temporary directory; PostgreSQL is a private server started here, as
// the tests start theirs (skipped when postgresql-15 is not installed).
#include "history/HistoryStore.h"
#include "tests/support/user/PostgresServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kEntries = 100000;

// A tracking reply of a realistic size: twenty rows of the tracking layout.
QByteArray ReplyBody(int i) {
  QByteArray body;
  for (int row = 0; row < 20; ++row)
    body += QByteArray(" ACTIVITY ROW %1 OF ENTRY %2")
                .replace("%1", QByteArray::number(row))
                .replace("%2", QByteArray::number(i))
                .leftJustified(79, ' ');
  return body;
}

QByteArray Number(int i) {
  return "1Z" + QByteArray::number(i).rightJustified(16, '0');
}

struct Engine {
  QTemporaryDir dir;
  std::unique_ptr<testsupport::PostgresServer> server;
  std::unique_ptr<history::HistoryStore> store;
  int filled = 0;
};

Engine *Open(bool postgres) {
  static Engine engines[2];
  Engine &e = engines[postgres ? 1 : 0];
  if (e.store)
    return &e;
  history::HistorySettings settings;
  if (postgres) {
    if (!testsupport::PostgresServer::Installed())
      return nullptr;
    e.server = std::make_unique<testsupport::PostgresServer>();
    if (!e.server->Start()) {
      std::fprintf(stderr, "%s\n", qPrintable(e.server->Error()));
      return nullptr;
    }
    settings = e.server->Settings();
  } else {
    settings.sqlitePath = e.dir.filePath("history.db");
  }
  QString error;
  e.store = history::HistoryStore::Open(settings, &error);
  if (!e.store)
    std::fprintf(stderr, "%s\n", qPrintable(error));
  return e.store ? &e : nullptr;
}

// Fills the store up to kEntries, each entry asked a minute after the one before.
bool Fill(Engine &e) {
  const QDateTime start = QDateTime::currentDateTime().addDays(-100);
  for (; e.filled < kEntries; ++e.filled) {
    history::HistoryEntry entry =
        history::EntryForReply(history::kPackageTracking, 0, Number(e.filled), ReplyBody(e.filled),
                               "NBENCH", start.addSecs(60 * e.filled));
    if (!e.store->Record(entry))
      return false;
  }
  return true;
}

void BM_RecordReply(benchmark::State &state) {
  Engine *e = Open(state.range(0) == 1);
  if (!e) {
    state.SkipWithError("engine not available");
    return;
  }
  const QByteArray body = ReplyBody(7);
  int i = 0;
  for (auto _ : state) {
    history::HistoryEntry entry =
        history::EntryForReply(history::kPackageTracking, 0, "9Z" + QByteArray::number(++i), body,
                               "NBENCH", QDateTime::currentDateTime());
    if (!e->store->Record(entry)) {
      state.SkipWithError(qPrintable(e->store->LastError()));
      return;
    }
  }
}

void BM_SearchAmong100k(benchmark::State &state) {
  Engine *e = Open(state.range(0) == 1);
  if (!e || !Fill(*e)) {
    state.SkipWithError("engine not available");
    return;
  }
  const bool prefix = state.range(1) == 1;
  int i = 0;
  // One search before the clock runs. Right after the fill it waits for the file system to
  // take in the 100,000 entries just written (seconds on a busy disk); that is the fill's
  // cost, not a search's, and is printed apart.
  {
    history::HistoryQuery warmUp;
    warmUp.numberStart = QString::fromLatin1(Number(1));
    QElapsedTimer clock;
    clock.start();
    e->store->Search(warmUp);
    if (clock.elapsed() > 100)
      std::fprintf(stderr, "first search after filling: %lld ms\n",
                   static_cast<long long>(clock.elapsed()));
  }
  for (auto _ : state) {
    i = (i + 7919) % kEntries;
    history::HistoryQuery query;
    // A whole number, or its first 16 of 18 characters (a hundred entries share them).
    query.numberStart = QString::fromLatin1(prefix ? Number(i).left(16) : Number(i));
    const std::optional<QList<history::HistoryEntry>> found = e->store->Search(query);
    if (!found || found->isEmpty()) {
      state.SkipWithError("nothing found");
      return;
    }
    benchmark::DoNotOptimize(found->size());
  }
}

void BM_LatestForAmong100k(benchmark::State &state) {
  Engine *e = Open(state.range(0) == 1);
  if (!e || !Fill(*e)) {
    state.SkipWithError("engine not available");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    i = (i + 7919) % kEntries;
    benchmark::DoNotOptimize(e->store->DeliveredFor(Number(i), history::kPackageTracking));
  }
}

// Arguments: engine (0 SQLite, 1 PostgreSQL)[, search by start].
BENCHMARK(BM_RecordReply)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchAmong100k)
    ->ArgNames({"postgres", "prefix"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LatestForAmong100k)
    ->ArgName("postgres")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
