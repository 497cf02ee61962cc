// One of several programs writing into the same history at once, for the history tests:
//   history_test_writer <tag> <count> sqlite <file>
//   history_test_writer <tag> <count> postgres <socket directory> <port> <user> <password file>
// Records count entries numbered <tag>000001.. and exits 0 when every one was kept.
#include "history/HistoryStore.h"
#include "platform/PrivateFile.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 5) {
    std::fprintf(stderr, "usage: history_test_writer tag count sqlite|postgres ...\n");
    return 64;
  }
  history::HistorySettings settings;
  if (args[3] == QLatin1String("sqlite")) {
    settings.sqlitePath = args[4];
  } else if (args.size() >= 8) {
    settings.engine = history::HistorySettings::Engine::Postgres;
    settings.host = args[4];
    settings.port = args[5].toInt();
    settings.database = QStringLiteral("postgres");
    settings.user = args[6];
    settings.password = QString::fromUtf8(platform::ReadOwnerOnlyFile(args[7]).data).trimmed();
  } else {
    return 64;
  }
  QString error;
  std::unique_ptr<history::HistoryStore> store = history::HistoryStore::Open(settings, &error);
  if (!store) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  const int count = args[2].toInt();
  for (int i = 1; i <= count; ++i) {
    const QByteArray number = args[1].toLatin1() + QByteArray::number(i).rightJustified(6, '0');
    history::HistoryEntry entry =
        history::EntryForReply(history::kPackageTracking, 0, number, "  STATUS : IN TRANSIT",
                               QStringLiteral("NW"), QDateTime::currentDateTime());
    if (!store->Record(entry)) {
      std::fprintf(stderr, "%s\n", qPrintable(store->LastError()));
      return 1;
    }
  }
  return 0;
}
