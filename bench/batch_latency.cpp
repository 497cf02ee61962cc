// The batch as the user starts it (Track), with the line already up, on a paced simulator
// line: 20 package numbers at 9600 and at 2400 bits per second through InquiryBatch and
// its RESPONSE window (headless). Figures per batch:
//   track_ms   from Track to the first request frame leaving the client,
//   gap_ms     from the end of one reply to the next request (median of the batch),
//   pause_ms   the pause a frame must wait for at that speed (250 ms at 9600, 1 s at 2400),
//   over_pause_ms  the worse of track_ms and gap_ms less the pause,
//   batch_over_percent  the batch's time over the line's time (the replies' bytes at 10
//              bits each) plus one pause per request.
// Follows QRB_TIME_SCALE; pauses scale with it. QRB_BENCH_BATCHES sets the batches (3).
#include "bench/link_support.h"
#include "inquiries/InquiryRecord.h"
#include "inquiries/ui/InquiryBatch.h"
#include "platform/Clock.h"
#include "platform/ui/DialogTemplate.h"
#include "responses/ui/CResponseDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kBatchSize = 20;
constexpr char kNumber[] = "1Z4A7E2W0312345677";

void BM_TrackBatch(benchmark::State &state) {
  const long bps = state.range(0);
  linkbench::BenchTree tree;
  profile::UserProfile user{profile::UserProfile::NoLoad{}};
  user.SetUserId(QStringLiteral("N1"));
  user.SetShipperNumber(QStringLiteral("4X2Y87"));
  testsupport::HostSimChild sim;
  if (!user.Save() || !linkbench::StartPacedHost(sim, tree, bps)) {
    state.SkipWithError("no user profile, or qrb-hostsim did not start");
    return;
  }
  QWidget owner;
  // Closes the RESPONSE window once every reply is in, as the user would with OK.
  auto runBatch = [&owner](int count) {
    InquiryBatch batch(&owner);
    for (int i = 0; i < count; ++i)
      batch.SetNumber(i, kNumber);
    QTimer closer;
    closer.setInterval(2);
    QObject::connect(&closer, &QTimer::timeout, [&batch] {
      CResponseDlg *response = batch.ResponseWindow();
      if (response != nullptr && response->Total() > 0 &&
          platform::ui::ControlText(response, 950) == "Inquiries Completed")
        platform::ui::ControlAs<QPushButton>(response, 2)->click();
    });
    closer.start();
    return batch.Run(kTrackingInquiry, 0, "") == 1;
  };
  // The first batch makes the connection; the ones measured find it up.
  if (!runBatch(1)) {
    state.SkipWithError("no connection");
    sim.Stop();
    return;
  }
  const double pauseMs = linkbench::PauseMs(bps);
  QElapsedTimer clock;
  clock.start();
  std::vector<double> tracks, gaps, overs;
  for (auto _ : state) {
    linkbench::LineTimes line(clock);
    const qint64 start = clock.nsecsElapsed();
    if (!runBatch(kBatchSize) || line.sentNs.size() != std::size_t(kBatchSize)) {
      state.SkipWithError("the batch failed");
      break;
    }
    // The last received entry before each request ends the reply before it.
    tracks.push_back(double(line.sentNs[0] - start) / 1e6);
    for (std::size_t i = 1; i < line.sentNs.size(); ++i) {
      qint64 replyEnd = -1;
      for (qint64 at : line.receivedNs)
        if (at < line.sentNs[i])
          replyEnd = at;
      gaps.push_back(double(line.sentNs[i] - replyEnd) / 1e6);
    }
    const qint64 end = line.receivedNs.empty() ? clock.nsecsElapsed() : line.receivedNs.back();
    const double batchMs = double(end - start) / 1e6;
    state.SetIterationTime(batchMs / 1000.0);
    state.counters["batch_ms"] = batchMs;
    overs.push_back(batchMs);
  }
  // The line's time: each reply of this number, header, body and check value, 10 bits a byte.
  linkbench::QuietLink probe;
  int status = 0;
  int length = 0;
  double replyMs = 0;
  const InquiryRecord record = BuildInquiryRecord(kTrackingInquiry, 0, "4X2Y87", "", kNumber);
  if (probe.NSPsend(record.code, record.text, &status, &length) == 0)
    replyMs = double(hostlink::frame::kHeaderSize + length + hostlink::frame::kCheckSize) * 10.0 *
              1000.0 / double(bps) * platform::TimeScale();
  const double boundMs = kBatchSize * (replyMs + pauseMs);
  for (double &batchMs : overs)
    batchMs = 100.0 * (batchMs - boundMs) / boundMs;
  linkbench::ReportWaits(state, pauseMs, "track_ms", tracks, gaps, overs);
  ResetLinkState();
  sim.Stop();
}

int Batches() {
  bool ok = false;
  const int n = qEnvironmentVariableIntValue("QRB_BENCH_BATCHES", &ok);
  return ok && n > 0 ? n : 3;
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("BM_TrackBatch", BM_TrackBatch)
      ->Arg(9600)
      ->Arg(2400)
      ->Iterations(Batches())
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
