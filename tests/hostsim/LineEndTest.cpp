// A late host, an echoing packet network and a line that disappears: set from a scenario
// file, as a demo or a test run would set them.

#include "tests/hostsim/SimClient.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace hostsimtest;

namespace {

// The simulator started from a scenario file holding json.
class HostSimLineEnd : public ::testing::Test {
protected:
  void StartScenario(const QByteArray &json) {
    const QString path = dir_.filePath(QStringLiteral("scenario.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(json) == json.size());
    file.close();
    sim = std::make_unique<SimProcess>(FastOptions({"--scenario", path}));
    ASSERT_TRUE(sim->Started());
  }
  std::unique_ptr<SimProcess> sim;

private:
  QTemporaryDir dir_;
};

TEST_F(HostSimLineEnd, LateReplyComesAfterItsDelayAndTheNextOnTime) {
  ASSERT_NO_FATAL_FAILURE(StartScenario(R"({"late-reply": 1, "late-reply-delay": 30000})"));
  SimClient client(sim->Port());
  ASSERT_TRUE(client.DialAndLogOnP());
  ASSERT_TRUE(client.Exchange(hostlink::frame::kTypeAccessMethod, {}).bodyOk);
  // 30 s at the tests' time scale; the reply must not come before it.
  const double scale = qEnvironmentVariable("QRB_TIME_SCALE", QStringLiteral("0.01")).toDouble();
  const SimClient::Reply early =
      client.Request("PT22", TrackingRecord("A1234567895"), int(30000 * scale * 0.5));
  EXPECT_FALSE(early.complete);
  const SimClient::Reply late = client.ReadReply(int(30000 * scale * 2) + 2000);
  EXPECT_TRUE(late.complete && late.bodyOk);
  ++client.sendSeq; // the late answer was read outside Request
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(client.Request("PT22", TrackingRecord("A1234567895")).bodyOk);
  EXPECT_LT(clock.elapsed(), int(30000 * scale));
  EXPECT_TRUE(sim->Log().contains("late, after"));
}

TEST_F(HostSimLineEnd, NetworkEchoKeepsEchoingTheConnectCommand) {
  ASSERT_NO_FATAL_FAILURE(StartScenario(R"({"network-echo": true})"));
  SimClient client(sim->Port());
  ASSERT_TRUE(client.ReachNetworkCommandState());
  client.Send("C ZORERI,QRBDEMO1,VL2026\r");
  EXPECT_TRUE(client.WaitFor("C ZORERI,QRBDEMO1,VL2026"));
  EXPECT_TRUE(client.WaitFor("DOZ READY"));
  // Frames pass untouched: the echo is the network's command state only.
  client.ReadFor(30);
  const auto reply = client.Exchange(hostlink::frame::kTypeAccessMethod, {});
  EXPECT_TRUE(reply.complete && reply.headerOk && reply.bodyOk);
}

TEST_F(HostSimLineEnd, VanishingLineClosesTheConnectionWithoutNoCarrier) {
  ASSERT_NO_FATAL_FAILURE(StartScenario(R"({"vanish-after": 300})"));
  SimClient client(sim->Port());
  ASSERT_TRUE(client.DialAndLogOnP());
  client.Send(client.Frame(hostlink::frame::kTypeRequest,
                           SimClient::RequestBody("PT22", TrackingRecord("A1234567895"))));
  QElapsedTimer clock;
  clock.start();
  while (client.Connected() && clock.elapsed() < 5000)
    client.Pump(20);
  EXPECT_FALSE(client.Connected());
  EXPECT_FALSE(client.Pending().contains("NO CARRIER"));
  EXPECT_TRUE(sim->Log().contains("line vanished after 300 bytes"));
  // Only the first connection goes: the next one reaches the host.
  SimClient again(sim->Port());
  ASSERT_TRUE(again.DialAndLogOnP());
  EXPECT_TRUE(again.Exchange(hostlink::frame::kTypeAccessMethod, {}).bodyOk);
}

} // namespace
