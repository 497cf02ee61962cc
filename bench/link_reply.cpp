// A 4000-byte reply on a paced simulator line at 14400 and at 2400 bits per second, from
// the request to the last byte handed out, against the line's limit (10 bits a byte). Run
// at QRB_TIME_SCALE=1.
#include "bench/link_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

QByteArray Pt22(const QByteArray &tracking) {
  return "PT2206" + QByteArray("4X2Y87").leftJustified(10, ' ') +
         QByteArray("00").leftJustified(12, ' ') + 'T' +
         QByteArray::number(tracking.size()).rightJustified(2, '0') + tracking;
}

void BM_PacedReply4000(benchmark::State &state) {
  linkbench::BenchTree tree;
  testsupport::HostSimChild sim;
  if (!linkbench::StartPacedHost(
          sim, tree, state.range(0),
          {QStringLiteral("--data"),
           QStringLiteral(QRB_SOURCE_DIR "/tests/link/data/sized-replies.json")})) {
    state.SkipWithError("qrb-hostsim did not start");
    return;
  }
  linkbench::QuietLink link;
  int status = 0;
  int length = 0;
  // The first request makes the connection; the ones measured find it up.
  if (link.NSPsend("PT22", Pt22("1ZSIZE000000004000"), &status, &length) != 0) {
    state.SkipWithError("no connection");
    sim.Stop();
    return;
  }
  std::vector<char> buffer(4000);
  double seconds = 0;
  for (auto _ : state) {
    int delivered = 0;
    bool end = false;
    while (!end && link.ReadReply(buffer.data(), length, &delivered, &end) == 0 && delivered == 0) {
    }
    QElapsedTimer timer;
    timer.start();
    if (link.NSPsend("PT22", Pt22("1ZSIZE000000004000"), &status, &length) != 0 || length != 4000) {
      state.SkipWithError("request failed");
      break;
    }
    int total = 0;
    while (total < length) {
      if (link.ReadReply(buffer.data(), length, &delivered, &end) != 0)
        break;
      total += delivered;
    }
    seconds += double(timer.nsecsElapsed()) / 1e9;
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
  }
  // Reply frame: header, body, check value; 10 bits a byte at the line's speed.
  const double limit = double(hostlink::frame::kHeaderSize + 4000 + hostlink::frame::kCheckSize) *
                       10.0 / double(state.range(0));
  const double perReply = seconds / double(state.iterations());
  state.counters["line_limit_s"] = limit;
  state.counters["over_limit_percent"] = 100.0 * (perReply - limit) / limit;
  ResetLinkState();
  sim.Stop();
}

BENCHMARK(BM_PacedReply4000)
    ->Arg(14400)
    ->Arg(2400)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

QRB_LINK_BENCHMARK_MAIN()
