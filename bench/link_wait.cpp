// CPU cost of the link's waits: a wait for the modem that nothing answers, measured as CPU
// time against wall time. Run at QRB_TIME_SCALE=1; QRB_BENCH_WAIT_SECONDS sets the wait
// (60 by default).
#include "bench/link_support.h"
#include "link/KitPorts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <pty.h>
#include <unistd.h>

namespace {

int WaitSeconds() {
  bool ok = false;
  const int seconds = qEnvironmentVariableIntValue("QRB_BENCH_WAIT_SECONDS", &ok);
  return ok && seconds > 0 ? seconds : 60;
}

void MeasureWait(benchmark::State &state, linkbench::QuietLink &link) {
  const int seconds = WaitSeconds();
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = linkbench::CpuSeconds();
    const int r = link.WaitFor(nullptr, "OK", seconds);
    cpu += linkbench::CpuSeconds() - cpuBefore;
    wall += double(timer.nsecsElapsed()) / 1e9;
    if (r != LinkCode::Timeout)
      state.SkipWithError("the wait did not run out");
  }
  state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
  state.counters["wall_s"] = wall;
}

// The serial-device port on a pseudo-terminal that stays silent.
void BM_SilentDeviceWait(benchmark::State &state) {
  int master = -1;
  int slave = -1;
  char name[128] = {};
  if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  SetLinkPort(hostlink::OpenSerialDevicePort(QString::fromLatin1(name), 2400));
  ApplicationLinkState().state = LinkStates::InitializingModem;
  linkbench::QuietLink link;
  MeasureWait(state, link);
  ResetLinkState();
  ::close(master);
  ::close(slave);
}

// The RFC 2217 port on the simulator's modem that never answers.
void BM_SilentNetworkModemWait(benchmark::State &state) {
  testsupport::HostSimChild sim;
  const QString target = linkbench::StartHostSim(sim, {QStringLiteral("--silent-modem")});
  if (target.isEmpty()) {
    state.SkipWithError("qrb-hostsim did not start");
    return;
  }
  SetLinkPort(hostlink::OpenPortTarget(target, 2400));
  ApplicationLinkState().state = LinkStates::InitializingModem;
  linkbench::QuietLink link;
  MeasureWait(state, link);
  ResetLinkState();
  sim.Stop();
}

BENCHMARK(BM_SilentDeviceWait)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SilentNetworkModemWait)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

QRB_LINK_BENCHMARK_MAIN()
