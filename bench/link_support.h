#pragma once
// Shared by the link benchmarks: a private DAT tree for user N1, a link object that
// ignores its status, and qrb-hostsim as a child process.
#include "app/linkprofile/ProfileForLink.h"
#include "link/CHostLink.h"
#include "link/LineMonitor.h"
#include "platform/Clock.h"
#include "profile/NetworkCredentials.h"
#include "profile/ProfileStore.h"
#include "tests/support/HostSimChild.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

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

// A link whose status goes nowhere.
using QuietLink = CHostLink;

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

// Starts qrb-hostsim sending at bps (with --pace) and points the tree's COM1 at it, at that
// speed; false when the simulator did not come up.
inline bool StartPacedHost(testsupport::HostSimChild &sim, BenchTree &tree, long bps,
                           const QStringList &extra = {}) {
  const QString speed = QString::number(bps);
  const QString target =
      StartHostSim(sim, QStringList{QStringLiteral("--pace"), QStringLiteral("--connect-speed"),
                                    speed, QStringLiteral("--dial-delay"), QStringLiteral("200")} +
                            extra);
  if (target.isEmpty())
    return false;
  tree.PointAt(target, speed.toLatin1());
  return true;
}

// When each frame or text leaves the client and each one arrives, in ns on one clock.
class LineTimes : public hostlink::LineObserver {
public:
  explicit LineTimes(const QElapsedTimer &clock) : clock_(clock) {
    previous_ = hostlink::SetLineObserver(this);
  }
  ~LineTimes() override { hostlink::SetLineObserver(previous_); }
  LineTimes(const LineTimes &) = delete;
  LineTimes &operator=(const LineTimes &) = delete;
  void OnLineEntry(const hostlink::LineEntry &entry) override {
    if (entry.direction == hostlink::LineDirection::Sent)
      sentNs.push_back(clock_.nsecsElapsed());
    else if (entry.direction == hostlink::LineDirection::Received)
      receivedNs.push_back(clock_.nsecsElapsed());
  }
  std::vector<qint64> sentNs;
  std::vector<qint64> receivedNs;

private:
  const QElapsedTimer &clock_;
  hostlink::LineObserver *previous_ = nullptr;
};

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The pause a frame waits for at bps, on the scaled clock, in real milliseconds.
inline double PauseMs(long bps) {
  return double(9600 / bps) * 250.0 * platform::TimeScale();
}

// The figures of the waits benchmarks: the pause, the first request's wait (under
// firstName), the median gap between a reply and the next request, the worse of both over
// the pause, and the batch's overhead in percent.
inline void ReportWaits(benchmark::State &state, double pauseMs, const char *firstName,
                        const std::vector<double> &firsts, const std::vector<double> &gaps,
                        const std::vector<double> &overs) {
  state.counters["pause_ms"] = pauseMs;
  state.counters[firstName] = Median(firsts);
  state.counters["gap_ms"] = Median(gaps);
  state.counters["over_pause_ms"] = std::max(Median(firsts), Median(gaps)) - pauseMs;
  state.counters["batch_over_percent"] = Median(overs);
}

} // namespace linkbench
