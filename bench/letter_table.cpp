// What a letter-table lookup costs when the table is not a table: a link to /dev/zero or
// /dev/urandom, or a 200 MiB file without a line end. Prints, per case, the peak resident
// size the lookup added (MiB) and its time (ms).
#include "bench/peak_memory.h"
#include "responses/PodLetter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

int main() {
  QTemporaryDir dir;
  if (!dir.isValid() || !QDir::setCurrent(dir.path()) || !QDir().mkdir(QStringLiteral("DAT")))
    return 1;
  QFile big(QStringLiteral("DAT/BIG.TBL"));
  if (!big.open(QIODevice::WriteOnly))
    return 1;
  const QByteArray block(1 << 20, 'A');
  for (int i = 0; i < 200; ++i)
    big.write(block);
  big.close();
  if (!QFile::link(QStringLiteral("/dev/zero"), QStringLiteral("DAT/ZERO.TBL")) ||
      !QFile::link(QStringLiteral("/dev/urandom"), QStringLiteral("DAT/RANDOM.TBL")))
    return 1;
  std::printf("| table | added peak MiB | ms |\n|---|---|---|\n");
  for (const char *name : {"ZERO", "RANDOM", "BIG"}) {
    const double before = bench::PeakRssMiB();
    const auto start = std::chrono::steady_clock::now();
    const responses::TableLookup lookup = responses::LookupTableFile(
        QStringLiteral("DAT\\%1.TBL").arg(QLatin1String(name)), "FD", 59);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("| %s%s | %.1f | %.1f |\n", name, lookup.cut ? " (cut)" : "",
                bench::PeakRssMiB() - before, ms);
  }
  return 0;
}
