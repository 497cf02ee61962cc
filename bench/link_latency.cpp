// How long the link keeps a request back beyond the pause a frame must wait for, on a
// paced simulator line with the connection up: a batch of 20 package numbers at 9600 and
// at 2400 bits per second. Figures per batch:
//   first_ms   from the batch's start to the first request frame leaving the client,
//   gap_ms     from the end of one reply to the next request (median of the batch),
//   pause_ms   the pause before a frame at that speed (250 ms at 9600, 1 s at 2400),
//   over_pause_ms  first_ms and gap_ms less the pause, the worse of the two,
//   batch_over_percent  the batch's time over the line's time (the replies' bytes at 10
//              bits each) plus one pause per request.
// Follows QRB_TIME_SCALE (scripts/bench-link.sh runs it at 1); pauses scale with it.
#include "bench/link_support.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kBatchSize = 20;

QByteArray Pt22(const QByteArray &tracking) {
  return "PT2206" + QByteArray("4X2Y87").leftJustified(10, ' ') +
         QByteArray("00").leftJustified(12, ' ') + 'T' +
         QByteArray::number(tracking.size()).rightJustified(2, '0') + tracking;
}

void BM_PacedBatch(benchmark::State &state) {
  const long bps = state.range(0);
  linkbench::BenchTree tree;
  testsupport::HostSimChild sim;
  if (!linkbench::StartPacedHost(sim, tree, bps)) {
    state.SkipWithError("qrb-hostsim did not start");
    return;
  }
  linkbench::QuietLink link;
  const QByteArray request = Pt22("1Z4A7E2W0312345677");
  int status = 0;
  int length = 0;
  std::vector<char> buffer(64 * 1024);
  auto readWhole = [&] {
    int total = 0;
    int delivered = 0;
    bool end = false;
    while (!end && total < length) {
      if (link.ReadReply(buffer.data(), length, &delivered, &end) != 0)
        return false;
      total += delivered;
    }
    return true;
  };
  // The first request makes the connection; the batches measured find it up.
  if (link.NSPsend("PT22", request, &status, &length) != 0 || !readWhole()) {
    state.SkipWithError("no connection");
    sim.Stop();
    return;
  }
  const double pauseMs = linkbench::PauseMs(bps);
  QElapsedTimer clock;
  clock.start();
  linkbench::LineTimes line(clock);
  std::vector<double> firsts, gaps, overs;
  for (auto _ : state) {
    double lineMs = 0;
    const qint64 start = clock.nsecsElapsed();
    qint64 replyEnd = start;
    for (int i = 0; i < kBatchSize; ++i) {
      const std::size_t sentBefore = line.sentNs.size();
      if (link.NSPsend("PT22", request, &status, &length) != 0 || !readWhole() ||
          line.sentNs.size() == sentBefore) {
        state.SkipWithError("request failed");
        break;
      }
      const double waitedMs = double(line.sentNs[sentBefore] - replyEnd) / 1e6;
      (i == 0 ? firsts : gaps).push_back(waitedMs);
      replyEnd = clock.nsecsElapsed();
      lineMs += double(hostlink::frame::kHeaderSize + length + hostlink::frame::kCheckSize) * 10.0 *
                1000.0 / double(bps) * platform::TimeScale();
    }
    const double batchMs = double(clock.nsecsElapsed() - start) / 1e6;
    const double boundMs = lineMs + kBatchSize * pauseMs;
    overs.push_back(100.0 * (batchMs - boundMs) / boundMs);
    state.SetIterationTime(batchMs / 1000.0);
  }
  linkbench::ReportWaits(state, pauseMs, "first_ms", firsts, gaps, overs);
  ResetLinkState();
  sim.Stop();
}

BENCHMARK(BM_PacedBatch)
    ->Arg(9600)
    ->Arg(2400)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

QRB_LINK_BENCHMARK_MAIN()
