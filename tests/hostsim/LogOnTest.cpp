// Log-on paths: direct (P), through the packet network (S) and the leased line (L).

#include "tests/hostsim/SimClient.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using namespace hostsimtest;

namespace {

// The workstation's wait for either of two texts: -1 first, -2 second, 0 time-out.
int WaitForEither(SimClient &client, const QByteArray &send, const QByteArray &first,
                  const QByteArray &second, int timeoutMs = 3000) {
  if (!send.isEmpty())
    client.Send(send);
  // With no text to wait for, the step counts as answered at once; whatever the network replies
  // stays in Pending() and a later step skips over it.
  if (first.isEmpty())
    return -1;
  QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    QByteArray &in = client.Pending();
    const qsizetype a = in.indexOf(first);
    const qsizetype b = second.isEmpty() ? -1 : in.indexOf(second);
    const qsizetype aEnd = a < 0 ? -1 : a + first.size();
    const qsizetype bEnd = b < 0 ? -1 : b + second.size();
    // The text that ends first in the stream wins, and a tie goes to the first text. With "BLANK
    // FIELD" at 0 (end 11) and "TERMINAL=" at 13 (end 22), 11 bytes are removed and -2 returned,
    // so the later text is still there for the next step.
    if (aEnd >= 0 && (bEnd < 0 || aEnd <= bEnd)) {
      in.remove(0, aEnd);
      return -1;
    }
    if (bEnd >= 0) {
      in.remove(0, bEnd);
      return -2;
    }
    client.Pump(20);
  }
  return 0;
}

// The packet-network steps exactly as the workstation takes them.
bool NetworkLogOn(SimClient &client, bool at1200, const QByteArray &connectCommand,
                  QList<int> *path) {
  struct Step {
    QByteArray send, first, second;
  };
  // The two SET lines expect nothing, so they go out without a wait and their answers are passed
  // over while step 5 looks for "DOZ READY".
  const Step steps[] = {
      {"\r", "TERMINAL=", "BLANK FIELD"},
      {"D1\r", "YOUR AREA CODE AND LOCAL EXCHANGE (AAA,LLL)=", "@"},
      {"413,709\r", "@", "BLANK FIELD"},
      {"SET 1:0,2:0,3:0,4:5,6:0,7:0,9:0,12:0,13:0,0:0,57:0,63:0\r", "", ""},
      {"SET 19:0,21:0\r", "", ""},
      {connectCommand + "\r", "DOZ READY", "BLANK FIELD"},
  };
  if (at1200) {
    client.Send("\r");
    client.Send("\r");
  } else {
    client.Send("@D\r");
  }
  QThread::msleep(20);
  int step = 0;
  while (step < 6) {
    QThread::msleep(20);
    const int r = WaitForEither(client, steps[step].send, steps[step].first, steps[step].second);
    // Noted before the time-out check, so a failed path ends with the step that got no answer.
    path->append(step);
    if (r == 0)
      return false;
    // The second text skips one step. "BLANK FIELD" at step 0 leads to step 2, the area code; "@"
    // at step 1 means the network asks for no area code, so step 3 follows.
    step += r == -2 ? 2 : 1;
  }
  return true;
}

TEST(HostSimLogOn, DirectLogOnPromptsAndChecksTheHostWord) {
  SimProcess sim(FastOptions());
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Command("ATE0", "OK"));
  ASSERT_TRUE(client.Command("ATDT 18005551212", "CONNECT 2400"));
  ASSERT_TRUE(client.WaitFor("-on: "));
  // A refused word must bring a fresh prompt on the same call, which the next wait checks before
  // the right word is sent.
  EXPECT_TRUE(client.Command("WRONGWORD", "INVALID HOST NAME"));
  ASSERT_TRUE(client.WaitFor("-on: "));
  EXPECT_TRUE(client.Command("ZORERI", "DOZ READY"));
  const auto reply = client.Exchange(hostlink::frame::kTypeAccessMethod, {});
  EXPECT_TRUE(reply.complete && reply.headerOk && reply.bodyOk);
}

TEST(HostSimLogOn, ThreeWrongHostWordsHangUp) {
  SimProcess sim(FastOptions());
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Command("ATDT 18005551212", "CONNECT"));
  // Each word waits for its own prompt, so the host counts three separate attempts and not one run
  // of text.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(client.WaitFor("-on: "));
    client.Send("NOPE\r");
  }
  EXPECT_TRUE(client.WaitFor("NO CARRIER"));
  EXPECT_TRUE(client.WaitForCarrier(false));
}

// One greeting of the network together with the step numbers that NetworkLogOn must record for it.
struct NetworkCase {
  const char *greeting;
  bool at1200;
  QList<int> steps; // the steps the workstation goes through
};

class HostSimNetwork : public ::testing::TestWithParam<NetworkCase> {};

TEST_P(HostSimNetwork, WorkstationStepsReachTheHost) {
  const NetworkCase &c = GetParam();
  SimProcess sim(FastOptions({"--greeting", c.greeting}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  // The port speed is set before dialling, so the call is made at the speed that NetworkLogOn's
  // opening bytes are chosen for.
  client.SetBaudRate(c.at1200 ? 1200 : 2400);
  ASSERT_TRUE(client.Command("ATE0V1L0Y1&D2&C1", "OK"));
  ASSERT_TRUE(client.Command("ATDT 18005553434", "CONNECT"));
  QList<int> path;
  ASSERT_TRUE(NetworkLogOn(client, c.at1200, "C ZORERI,QRBDEMO1,VL2026", &path))
      << sim.Log().toStdString();
  // Reaching the host is not enough: the path shows that the greeting under test really caused the
  // expected skip.
  EXPECT_EQ(path, c.steps);
  // Frames pass the network untouched once echo and the DLE escape are off.
  client.ReadFor(30);
  const auto reply = client.Exchange(hostlink::frame::kTypeAccessMethod, {});
  ASSERT_TRUE(reply.complete && reply.headerOk && reply.bodyOk) << sim.Log().toStdString();
  const QString log = sim.Log();
  // The connect command carried the password, and the verbose log may show it only masked.
  EXPECT_FALSE(log.contains("VL2026"));
  EXPECT_TRUE(log.contains("password ******"));
}

// "at" leaves out step 2 because "@" answers step 1; "blank" leaves out step 1 because "BLANK
// FIELD" answers step 0. The "terminal" greeting runs all six steps at either speed.
INSTANTIATE_TEST_SUITE_P(Greetings, HostSimNetwork,
                         ::testing::Values(NetworkCase{"terminal", false, {0, 1, 2, 3, 4, 5}},
                                           NetworkCase{"terminal", true, {0, 1, 2, 3, 4, 5}},
                                           NetworkCase{"at", false, {0, 1, 3, 4, 5}},
                                           NetworkCase{"blank", false, {0, 2, 3, 4, 5}}));

TEST(HostSimLogOn, NetworkRefusesWrongCredentialsAndBlankFields) {
  // The password goes by a file of the owner's, never on the command line where ps shows it.
  QTemporaryDir dir;
  const QString passwordFile = dir.filePath(QStringLiteral("network-password"));
  QFile file(passwordFile);
  // The permissions are given as the file is created, so there is no moment when others could read
  // it.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly, QFile::ReadOwner | QFile::WriteOwner));
  // The file ends in a newline, yet the log-on below succeeds with the bare word: the line end is
  // not part of the password.
  file.write("SECRT9\n");
  file.close();
  SimProcess sim(FastOptions({"--network-password-file", passwordFile}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Command("ATDT 18005553434", "CONNECT"));
  client.Send("@D\r");
  // An empty command sends a lone carriage return, which draws out the terminal prompt.
  ASSERT_TRUE(client.Command("", "TERMINAL="));
  ASSERT_TRUE(client.Command("D1", "(AAA,LLL)="));
  EXPECT_TRUE(client.Command("", "BLANK FIELD"));
  // A malformed area code is refused but may be entered again on the same call, as the next line
  // does.
  ASSERT_TRUE(client.Command("41,709", "INVALID ENTRY"));
  ASSERT_TRUE(client.Command("413,709", "@"));
  EXPECT_TRUE(client.Command("SET 1:0,2:0", "@"));
  EXPECT_TRUE(client.Command("SET 1=0", "ERR"));
  // Every refusal leaves the call in the network's command state, so these attempts share one
  // connection and the last can still succeed. A wrong password gives "CLR NA", an unknown host
  // with the right password "CLR NP".
  EXPECT_TRUE(client.Command("C ZORERI,QRBDEMO1,WRONG1", "CLR NA"));
  EXPECT_TRUE(client.Command("C OTHERHOST,QRBDEMO1,SECRT9", "CLR NP"));
  EXPECT_TRUE(client.Command("C ZORERI,QRBDEMO1,", "BLANK FIELD"));
  EXPECT_TRUE(client.Command("C ZORERI,QRBDEMO1,SECRT9", "DOZ READY"));
  const QString log = sim.Log();
  EXPECT_FALSE(log.contains("SECRT9"));
  EXPECT_TRUE(log.contains("PAD connect: host reached"));
}

// The "at" greeting answers the terminal type with "@" directly, so this test needs no area code
// before it connects.
TEST(HostSimLogOn, PadEchoesAndTakesDleUntilTheTerminalTurnsThemOff) {
  SimProcess sim(FastOptions({"--greeting", "at"}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Command("ATE0", "OK"));
  ASSERT_TRUE(client.Command("ATDT 18005553434", "CONNECT"));
  client.Send("@D\r");
  ASSERT_TRUE(client.Command("", "TERMINAL="));
  ASSERT_TRUE(client.Command("D1", "@"));
  // No SET commands: the PAD echoes the frame back and a DLE in it escapes to the PAD.
  ASSERT_TRUE(client.Command("C ZORERI,QRBDEMO1,VL2026", "DOZ READY"));
  const QByteArray frame = client.Frame(hostlink::frame::kTypeAccessMethod, {});
  // Sent without Exchange, since the test looks for the echo and not for a host reply. Only the
  // first ten bytes are compared, because a DLE further on would change what comes back.
  client.Send(frame);
  EXPECT_TRUE(client.WaitFor(frame.left(10)));
}

TEST(HostSimLogOn, LeasedLineCallReachesTheHostWithoutDialling) {
  SimProcess sim(FastOptions({"--leased-line"}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  // Carrier has to be reported before any command is sent, as no call is dialled here to raise it.
  EXPECT_TRUE(client.WaitForCarrier(true));
  ASSERT_TRUE(client.Command("ATZ", "OK"));
  client.Send("\r");
  EXPECT_TRUE(client.Command("CALL", "DOZ READY"));
  // Frame() copies this letter into the header, so it must be set before the exchange.
  client.accessMethod = 'L';
  const auto reply = client.Exchange(hostlink::frame::kTypeAccessMethod, {});
  EXPECT_TRUE(reply.complete && reply.headerOk && reply.bodyOk);
}

} // namespace
