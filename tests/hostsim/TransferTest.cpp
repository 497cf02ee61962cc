// Long replies go out through the real senders and arrive whole at the peers'
// own receivers.

#include "hostsim/HostData.h"
#include "tests/hostsim/SimClient.h"
#include "tests/support/PeerPrograms.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

using namespace hostsimtest;

namespace {

struct TransferCase {
  const char *protocol;  // --transfer value
  const char *receiver;  // peer program
  QStringList arguments; // the file name is added for XMODEM
  bool namesItsFile;     // the sender sends the name (the file lands as NSPMSG)
  QStringList line = {}; // line options: pacing, noise
  const char *name = nullptr;
};

class HostSimTransfer : public ::testing::TestWithParam<TransferCase> {};

// A package whose history is too long for one frame, so it comes by file transfer.
constexpr char kLongTracking[] = "1Z7F3E8A1290455125";

std::string ExpectedLongReply() {
  QString error;
  const auto data = hostsim::HostData::Load(hostsim::HostData::DefaultPath(), &error);
  return data ? data->TrackingReply(kLongTracking) : std::string();
}

// Asks for the long reply; what comes back should be the 42-byte header that announces
// the transfer.
QByteArray AskForLongReply(SimClient &client) {
  client.Send(client.Frame(hostlink::frame::kTypeRequest,
                           SimClient::RequestBody("PT22", TrackingRecord(kLongTracking))));
  return client.ReadBytes(42);
}

TEST_P(HostSimTransfer, LongReplyArrivesWholeAtThePeersReceiver) {
  const TransferCase &c = GetParam();
  QRB_REQUIRE_PEER(c.receiver);
  QRB_REQUIRE_PEER(QString::fromLatin1(c.protocol) == QLatin1String("kermit")
                       ? QStringLiteral("gkermit")
                       : QStringLiteral("sz"));
  SimProcess sim(FastOptions(QStringList{"--transfer", c.protocol} + c.line));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.DialAndLogOnP());
  ASSERT_TRUE(client.Exchange(hostlink::frame::kTypeAccessMethod, {}).bodyOk);

  const std::string expected = ExpectedLongReply();
  ASSERT_GT(expected.size(), 4000u);
  client.Pending().clear();
  const QByteArray head = AskForLongReply(client);
  ASSERT_EQ(head.size(), 42);
  hostlink::frame::Header h;
  ASSERT_TRUE(
      hostlink::frame::DecodeHeader(reinterpret_cast<const std::uint8_t *>(head.constData()), h));
  ASSERT_EQ(h.bodyLength, expected.size());
  EXPECT_EQ(h.status, 0);

  QTemporaryDir dir;
  QStringList args = c.arguments;
  const QString target = dir.filePath(QStringLiteral("NSPMSG"));
  if (!c.namesItsFile)
    args << QStringLiteral("NSPMSG"); // lrzsz refuses absolute paths

  QByteArray messages;
  const int code =
      RunReceiver(client, testsupport::FindPeer(c.receiver), args, dir.path(), 60000, &messages);
  EXPECT_EQ(code, 0) << messages.toStdString() << sim.Log().toStdString();
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly))
      << QDir(dir.path()).entryList().join(' ').toStdString();
  QByteArray got = file.readAll();
  if (!c.namesItsFile) {
    // XMODEM fills its last block with ^Z.
    ASSERT_GE(got.size(), static_cast<qsizetype>(expected.size()));
    EXPECT_EQ(got.mid(static_cast<qsizetype>(expected.size())),
              QByteArray(got.size() - static_cast<qsizetype>(expected.size()), '\x1a'));
    got.truncate(static_cast<qsizetype>(expected.size()));
  }
  EXPECT_EQ(got.toStdString(), expected);

  // The host takes frames again after the transfer, once the sender's last
  // packets have drained from a paced line.
  client.ReadFor(c.line.isEmpty() ? 50 : 1500);
  client.sendSeq = static_cast<std::uint16_t>(client.sendSeq + 1);
  const auto next = client.Request("PT22", TrackingRecord("A1234567895"));
  EXPECT_TRUE(next.complete && next.bodyOk) << sim.Log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, HostSimTransfer,
    ::testing::Values(
        TransferCase{"xmodem", "rx", {"-c", "-q"}, false},
        TransferCase{"xmodem-1k", "rx", {"-c", "-q"}, false},
        TransferCase{"ymodem", "rb", {"-q"}, true}, TransferCase{"zmodem", "rz", {"-q"}, true},
        TransferCase{"kermit", "gkermit", {"-q", "-i", "-P", "-r"}, true},
        // A paced line holds the streaming senders back as a serial port does.
        TransferCase{
            "zmodem", "rz", {"-q"}, true, {"--pace", "--time-scale", "0.1"}, "zmodem_paced"},
        TransferCase{"kermit",
                     "gkermit",
                     {"-q", "-i", "-P", "-r"},
                     true,
                     {"--pace", "--time-scale", "0.1"},
                     "kermit_paced"}),
    [](const auto &info) {
      if (info.param.name)
        return std::string(info.param.name);
      QString name = QString::fromLatin1(info.param.protocol);
      name.remove(QLatin1Char('-'));
      return name.toStdString();
    });

} // namespace

namespace {

TEST(HostSimTransferEnd, AFrameFromTheClientStopsALingeringSender) {
  QRB_REQUIRE_PEER("sz");
  SimProcess sim(FastOptions({"--transfer", "zmodem"}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.DialAndLogOnP());
  ASSERT_EQ(AskForLongReply(client).size(), 42);
  // No receiver answers; the sender keeps calling until the client moves on.
  EXPECT_TRUE(client.WaitFor("**\x18"
                             "B",
                             3000));
  client.sendSeq = 2;
  client.Pending().clear();
  client.Send(client.Frame(hostlink::frame::kTypeRequest,
                           SimClient::RequestBody("PT22", TrackingRecord("A1234567895"))));
  // Whatever the sender still had queued comes first; then the reply.
  EXPECT_TRUE(client.WaitFor(QByteArray("\x04\x03\x02\x01", 4), 3000));
  client.Pending().prepend(QByteArray("\x04\x03\x02\x01", 4));
  const auto reply = client.ReadReply();
  EXPECT_TRUE(reply.complete && reply.bodyOk);
  EXPECT_TRUE(sim.Log().contains("stopping the sender: client sent a frame"));
}

TEST(HostSimTransferEnd, HangingUpStopsTheSender) {
  QRB_REQUIRE_PEER("sx");
  SimProcess sim(FastOptions({"--transfer", "xmodem"}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.DialAndLogOnP());
  ASSERT_EQ(AskForLongReply(client).size(), 42);
  client.ReadFor(100);
  client.SetDtr(false);
  EXPECT_TRUE(client.WaitForCarrier(false));
  client.ReadFor(200);
  EXPECT_TRUE(sim.Log().contains("stopping the sender: line dropped"));
}

} // namespace

namespace {

// A process still at work: it exists and has not ended (an orphan that ended may stay
// a zombie until its new parent reaps it).
bool Running(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly))
    return false;
  const QByteArray text = stat.readAll();
  const qsizetype close = text.lastIndexOf(')');
  return close > 0 && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

QByteArray CommandLine(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// However the simulator's side of a long reply ends, its sender ends with it.
TEST(HostSimTransferEnd, TheSenderNeverOutlivesTheSimulatorOrItsClient) {
  QRB_REQUIRE_PEER("gkermit");
  enum class End { SimulatorKilled, SimulatorStopped, ClientGone };
  const struct {
    const char *name;
    End end;
  } cases[] = {
      {"simulator killed (SIGKILL)", End::SimulatorKilled},
      {"simulator stopped (SIGTERM)", End::SimulatorStopped},
      {"client disconnects", End::ClientGone},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess sim(FastOptions({"--transfer", "kermit"}));
    ASSERT_TRUE(sim.Started());
    SimClient client(sim.Port());
    ASSERT_TRUE(client.DialAndLogOnP());
    ASSERT_EQ(AskForLongReply(client).size(), 42);
    // The sender is calling: its first packet is on the line.
    ASSERT_TRUE(client.WaitFor("\x01", 5000)) << sim.Log().toStdString();

    const QRegularExpression started(QStringLiteral("sender is process (\\d+)"));
    qint64 pid = 0;
    for (QDeadlineTimer deadline(5000); pid == 0 && !deadline.hasExpired(); QThread::msleep(20)) {
      const QRegularExpressionMatch m = started.match(sim.Log());
      if (m.hasMatch())
        pid = m.captured(1).toLongLong();
    }
    ASSERT_GT(pid, 0) << sim.Log().toStdString();
    ASSERT_TRUE(Running(pid));
    EXPECT_TRUE(CommandLine(pid).contains("gkermit"));

    switch (c.end) {
    case End::SimulatorKilled:
      ::kill(static_cast<pid_t>(sim.Process().processId()), SIGKILL);
      break;
    case End::SimulatorStopped:
      sim.Process().terminate();
      break;
    case End::ClientGone:
      client.Close();
      break;
    }
    bool gone = false;
    for (QDeadlineTimer deadline(3000); !gone && !deadline.hasExpired(); QThread::msleep(20))
      gone = !Running(pid);
    EXPECT_TRUE(gone) << "sender " << pid << " still runs: " << CommandLine(pid).toStdString();
    if (!gone)
      ::kill(static_cast<pid_t>(pid), SIGKILL); // leave nothing behind
    if (c.end == End::ClientGone) {
      EXPECT_EQ(sim.Process().state(), QProcess::Running);
    } else {
      EXPECT_TRUE(sim.Process().waitForFinished(5000));
    }
  }
}

} // namespace
