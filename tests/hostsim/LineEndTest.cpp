// A late host, an echoing packet network and a line that disappears: set from a scenario
// file, as a demo or a test run would set them.

#include "tests/hostsim/SimClient.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace hostsimtest;

namespace {

QString WriteScenario(QTemporaryDir &dir, const QByteArray &json) {
  const QString path = dir.filePath(QStringLiteral("scenario.json"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
    return QString();
  return path;
}

TEST(HostSimLineEnd, LateReplyComesAfterItsDelayAndTheNextOnTime) {
  QTemporaryDir dir;
  const QString scenario = WriteScenario(dir, R"({"late-reply": 1, "late-reply-delay": 30000})");
  ASSERT_FALSE(scenario.isEmpty());
  SimProcess sim(FastOptions({"--scenario", scenario}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.DialAndLogOnP());
  ASSERT_TRUE(client.Exchange(frame::kTypeAccessMethod, {}).bodyOk);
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
  EXPECT_TRUE(sim.Log().contains("late, after"));
}

TEST(HostSimLineEnd, NetworkEchoKeepsEchoingTheConnectCommand) {
  QTemporaryDir dir;
  const QString scenario = WriteScenario(dir, R"({"network-echo": true})");
  ASSERT_FALSE(scenario.isEmpty());
  SimProcess sim(FastOptions({"--scenario", scenario}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Command("ATE0", "OK"));
  ASSERT_TRUE(client.Command("ATDT 18005553434", "CONNECT"));
  client.Send("@D\r");
  ASSERT_TRUE(client.Command("", "TERMINAL="));
  ASSERT_TRUE(client.Command("D1", "(AAA,LLL)="));
  ASSERT_TRUE(client.Command("413,709", "@"));
  ASSERT_TRUE(client.Command("SET 1:0,2:0,3:0,4:5,6:0,7:0,9:0,12:0,13:0,0:0,57:0,63:0", "@"));
  client.Send("C ZORERI,QRBDEMO1,VL2026\r");
  EXPECT_TRUE(client.WaitFor("C ZORERI,QRBDEMO1,VL2026"));
  EXPECT_TRUE(client.WaitFor("DOZ READY"));
  // Frames pass untouched: the echo is the network's command state only.
  client.ReadFor(30);
  const auto reply = client.Exchange(frame::kTypeAccessMethod, {});
  EXPECT_TRUE(reply.complete && reply.headerOk && reply.bodyOk);
}

TEST(HostSimLineEnd, VanishingLineClosesTheConnectionWithoutNoCarrier) {
  QTemporaryDir dir;
  const QString scenario = WriteScenario(dir, R"({"vanish-after": 300})");
  ASSERT_FALSE(scenario.isEmpty());
  SimProcess sim(FastOptions({"--scenario", scenario}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.DialAndLogOnP());
  client.Send(client.Frame(frame::kTypeRequest,
                           SimClient::RequestBody("PT22", TrackingRecord("A1234567895"))));
  QElapsedTimer clock;
  clock.start();
  while (client.Connected() && clock.elapsed() < 5000)
    client.Pump(20);
  EXPECT_FALSE(client.Connected());
  EXPECT_FALSE(client.Pending().contains("NO CARRIER"));
  EXPECT_TRUE(sim.Log().contains("line vanished after 300 bytes"));
  // Only the first connection goes: the next one reaches the host.
  SimClient again(sim.Port());
  ASSERT_TRUE(again.DialAndLogOnP());
  EXPECT_TRUE(again.Exchange(frame::kTypeAccessMethod, {}).bodyOk);
}

} // namespace
