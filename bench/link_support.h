#pragma once
// Shared by the link benchmarks: a private DAT tree for user N1, a link object that
// ignores its status, and qrb-hostsim as a child process.
#include "app/linkprofile/ProfileForLink.h"
#include "link/HostLink.h"
#include "profile/NetworkCredentials.h"
#include "profile/ProfileStore.h"
#include "tests/support/HostSimChild.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

// main() of a link benchmark: the benchmarks, inside the Qt application that sockets and
// devices need.
#define QRB_LINK_BENCHMARK_MAIN()                                                                  \
  int main(int argc, char **argv) {                                                                \
    QCoreApplication app(argc, argv);                                                              \
    benchmark::Initialize(&argc, argv);                                                            \
    benchmark::RunSpecifiedBenchmarks();                                                           \
    benchmark::Shutdown();                                                                         \
    return 0;                                                                                      \
  }

namespace linkbench {

class QuietLink : public CHostLink {
public:
  void ReportStatus(int, const QString &) override {}
};

inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A temporary installation directory made current, with COM1 pointing at target.
class BenchTree {
public:
  BenchTree() {
    qputenv("QRB_SYSTEM_INI", QFile::encodeName(dir_.filePath(QStringLiteral("system.ini"))));
    qputenv("QRB_NETWORK_LOGON", QFile::encodeName(dir_.filePath(QStringLiteral("logon/net"))));
    QDir::setCurrent(dir_.path());
    QDir(dir_.path()).mkpath(QStringLiteral("DAT/N1/TMP"));
    app::InstallProfileForLink();
    profile::SetCurrentUserId(QStringLiteral("N1"));
    profile::SaveNetworkCredentials({QStringLiteral("QRBDEMO1"), QStringLiteral("VL2026")});
  }
  void Write(const QString &relative, const QByteArray &bytes) {
    QFile file(dir_.filePath(relative));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      file.write(bytes);
  }
  void PointAt(const QString &target, const QByteArray &speed) {
    Write(QStringLiteral("system.ini"), "[ports]\nCOM1=" + target.toLatin1() + "\n");
    Write(QStringLiteral("DAT/N1/LOG.FIL"), "5551212\r\n5553434\r\nS\r\nZORERI\r\n0\r\n"
                                            "ATE0V1&D2\r\n" +
                                                speed + "\r\n1\r\n");
  }

private:
  QTemporaryDir dir_;
};

// Starts qrb-hostsim with the network on the secondary number; its address, or empty.
inline QString StartHostSim(testsupport::HostSimChild &sim, const QStringList &arguments) {
  const bool up = sim.Start(
      QStringList{QStringLiteral("--dial"), QStringLiteral("5553434=network")} + arguments);
  return up ? sim.Target() : QString();
}

} // namespace linkbench
