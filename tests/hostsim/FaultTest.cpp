// Every fault the simulator injects, each having its effect.

#include "tests/hostsim/SimClient.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

using namespace hostsimtest;

namespace {

using Reply = SimClient::Reply;

// One fault that hits a single reply: the options that switch it on and the check of what it did.
// The parameterised test below runs the same two requests for each entry and hands both replies to
// check.
struct FrameFault {
  // Also becomes the last part of the test's name, where GoogleTest takes only letters, digits and
  // underscores, so it must not hold spaces or hyphens.
  const char *name;
  QStringList options;
  // Judges what is special to the fault. That the second reply is intact with status 0 is tested
  // for every fault by the test itself, so most checks ignore their second argument.
  std::function<void(const Reply &first, const Reply &second)> check;
};

// Holds no state. It exists to carry the parameter, and each case starts its own simulator in the
// test body.
class HostSimFrameFault : public ::testing::TestWithParam<FrameFault> {};

TEST_P(HostSimFrameFault, HitsTheFirstReplyOnly) {
  const FrameFault &f = GetParam();
  SimProcess sim(FastOptions(f.options));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.DialAndLogOnP());
  // Takes sequence number 1 and must arrive undamaged, which shows that the fault count does not
  // apply to the access-method answer. The two requests that follow are therefore numbered 2 and
  // 3.
  ASSERT_TRUE(client.Exchange(hostlink::frame::kTypeAccessMethod, {}).bodyOk);
  // The shorter wait is for faults that keep the client from ever seeing a complete reply.
  const Reply first = client.Request("PT22", TrackingRecord("A1234567895"), 1500);
  // A reply with a damaged header can leave unread bytes behind. They have to go, or the second
  // reply would be read from the wrong place.
  client.Pending().clear();
  const Reply second = client.Request("PT22", TrackingRecord("A1234567895"));
  f.check(first, second);
  EXPECT_TRUE(second.complete && second.headerOk && second.bodyOk) << f.name;
  EXPECT_EQ(second.header.status, 0) << f.name;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HostSimFrameFault,
    ::testing::Values(FrameFault{"DamagedHeader",
                                 {"--damage-header", "1"},
                                 [](const Reply &a, const Reply &) { EXPECT_FALSE(a.headerOk); }},
                      FrameFault{"DamagedBody",
                                 {"--damage-body", "1"},
                                 [](const Reply &a, const Reply &) {
                                   // The damage is confined to the body: the header is good and
                                   // the full length arrives, but the check value does not match.
                                   EXPECT_TRUE(a.headerOk);
                                   EXPECT_TRUE(a.complete);
                                   EXPECT_FALSE(a.bodyOk);
                                 }},
                      FrameFault{"WrongSequence",
                                 {"--wrong-sequence", "1"},
                                 [](const Reply &a, const Reply &b) {
                                   // The frame is intact apart from its number. The right number
                                   // would be 2 and the fault adds 7, which gives 9.
                                   EXPECT_TRUE(a.bodyOk);
                                   EXPECT_EQ(a.header.sequence,
                                             9); // the access-method answer was 1
                                   // The host's own count is not disturbed by the false number, so
                                   // the next reply carries 3.
                                   EXPECT_EQ(b.header.sequence, 3);
                                 }},
                      FrameFault{"RepeatedSequence",
                                 {"--repeat-sequence", "1"},
                                 [](const Reply &a, const Reply &) {
                                   EXPECT_TRUE(a.bodyOk);
                                   // The reply should be 2 but goes out under the number before
                                   // it, the one the access-method answer had.
                                   EXPECT_EQ(a.header.sequence, 1);
                                 }},
                      FrameFault{"ZeroSequence",
                                 {"--zero-sequence", "1"},
                                 [](const Reply &a, const Reply &) {
                                   EXPECT_TRUE(a.bodyOk);
                                   // The frame still passes its checks, so a client can notice
                                   // this fault by the number alone.
                                   EXPECT_EQ(a.header.sequence, 0);
                                 }},
                      FrameFault{"HostError",
                                 {"--host-error", "1", "--host-error-text", "DATABASE OFFLINE"},
                                 [](const Reply &a, const Reply &) {
                                   // The text given on the command line takes the place of the
                                   // record's answer, under the error status 999.
                                   EXPECT_EQ(a.header.status, 999);
                                   EXPECT_EQ(a.body, QByteArray("DATABASE OFFLINE"));
                                 }},
                      FrameFault{"EmptyReply",
                                 {"--empty-reply", "1"},
                                 [](const Reply &a, const Reply &) {
                                   // A header that announces no body is a complete reply by
                                   // itself, and its status is that of a normal answer.
                                   EXPECT_TRUE(a.complete && a.headerOk);
                                   EXPECT_EQ(a.header.bodyLength, 0);
                                   EXPECT_EQ(a.header.status, 0);
                                 }}),
    [](const auto &info) { return std::string(info.param.name); });

// This option gives the number of bytes to keep, not how many replies to hit, so the loop checks
// that the second reply is cut as well.
TEST(HostSimFault, TruncationAppliesToEveryReply) {
  SimProcess sim(FastOptions({"--truncate-reply", "5"}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.DialAndLogOnP());
  for (int i = 0; i < 2; ++i) {
    // The rest of the body never comes, so the request runs until its time is up. A short limit
    // keeps the test quick.
    const Reply r = client.Request("PT22", TrackingRecord("A1234567895"), 500);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.body.size(), 5);
    // The reply was cut short, so the loop moves the sequence number on itself before it asks
    // again.
    ++client.sendSeq;
  }
}

// The new host faults, set from a scenario file as a user would.
TEST(HostSimFault, CutFilledClosedAndDuplicatedRepliesFromAScenario) {
  QTemporaryDir dir;
  // Writes the scenario and starts a simulator on it. Truncate lets the second scenario replace
  // the first under the same name, and the file is closed before the start so that the new process
  // reads all of it. The directory is declared outside and so outlives both simulators.
  const auto start = [&](const QByteArray &json) {
    const QString path = dir.filePath(QStringLiteral("scenario.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(json);
    file.close();
    return std::make_unique<SimProcess>(FastOptions({"--scenario", path}));
  };
  {
    // The cut-off body as NULs, the check value never sent, then the call ends.
    auto sim = start(R"({"truncate-reply": 5, "truncate-fill": true, "truncate-close": true})");
    ASSERT_TRUE(sim->Started());
    SimClient client(sim->Port());
    ASSERT_TRUE(client.DialAndLogOnP());
    const Reply r = client.Request("PT22", TrackingRecord("A1234567895"), 500);
    EXPECT_FALSE(r.bodyOk);
    // With the fill the body has its announced length, so the length alone does not give the cut
    // away. From byte 5 on it is all NULs.
    ASSERT_EQ(r.body.size(), r.header.bodyLength);
    EXPECT_EQ(r.body.mid(5), QByteArray(r.body.size() - 5, '\0'));
    // The modem's result shows that the host ended the call after the cut reply.
    EXPECT_TRUE(client.WaitFor("NO CARRIER"));
  }
  {
    // Each reply comes once more, under its own number, just ahead of the next one.
    auto sim = start(R"({"duplicate-reply": -1})");
    ASSERT_TRUE(sim->Started());
    SimClient client(sim->Port());
    ASSERT_TRUE(client.DialAndLogOnP());
    const Reply first = client.Request("PT22", TrackingRecord("A1234567895"));
    ASSERT_TRUE(first.bodyOk);
    ++client.sendSeq;
    // Asks for another package on purpose. What is read first is then plainly the copy, since it
    // has the number and body of the first reply and not an answer to this request.
    const Reply copy = client.Request("PT22", TrackingRecord("B2046135788"));
    ASSERT_TRUE(copy.bodyOk);
    EXPECT_EQ(copy.header.sequence, first.header.sequence);
    EXPECT_EQ(copy.body, first.body);
  }
}

// The counts are used up in a fixed order: the busy calls first, then the unanswered one, and the
// fourth dial connects.
TEST(HostSimFault, BusyAndUnansweredFirstCallsThenConnect) {
  SimProcess sim(FastOptions({"--busy-first", "2", "--no-answer-first", "1"}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  const char *expected[] = {"\r\nBUSY\r\n", "\r\nBUSY\r\n", "\r\nNO CARRIER\r\n",
                            "\r\nCONNECT 2400\r\n"};
  for (const char *result : expected) {
    client.Send("ATDT 18005551212\r");
    EXPECT_TRUE(client.WaitFor(result, 3000)) << result;
  }
}

// Unlike the busy option this one takes no count, so a second dial must fail in the same way.
TEST(HostSimFault, NoDialToneOnEveryDial) {
  SimProcess sim(FastOptions({"--no-dialtone"}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(client.Command("ATDT 18005551212", "\r\nNO DIALTONE\r\n"));
}

// The limit counts every byte the host sends in the call, prompt and log-on answer included, but
// not the modem's own NO CARRIER.
TEST(HostSimFault, CarrierDropsAfterTheGivenBytesOnce) {
  SimProcess sim(FastOptions({"--drop-carrier-after", "300"}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  // Turns the modem's echo off, so that what is read back holds no copies of the commands.
  ASSERT_TRUE(client.Command("ATE0", "OK\r\n"));
  ASSERT_TRUE(client.Command("ATDT 18005551212", "CONNECT 2400\r\n"));
  ASSERT_TRUE(client.WaitFor("-on: "));
  ASSERT_TRUE(client.Command("ZORERI", "DOZ READY\r\n"));
  client.Send(client.Frame(hostlink::frame::kTypeRequest,
                           SimClient::RequestBody("PT22", TrackingRecord("A1234567895"))));
  // Once the carrier is gone the host sends nothing more, so the read that follows collects the
  // whole remainder.
  ASSERT_TRUE(client.WaitForCarrier(false));
  const QByteArray rest = client.ReadFor(200);
  ASSERT_TRUE(rest.endsWith("\r\nNO CARRIER\r\n"));
  const int prompt =
      int(QByteArray("\r\n\r\nQRB CUSTOMER INFORMATION SYSTEM\r\nPlease log-on: ").size());
  // The prompt has 52 bytes and the log-on answer 13, so 235 bytes of the reply fit before the
  // cut. The remainder read is 249 bytes long, as it ends with the 14 bytes of the modem's result.
  EXPECT_EQ(prompt + int(QByteArray("\r\nDOZ READY\r\n").size()) + rest.size() -
                int(QByteArray("\r\nNO CARRIER\r\n").size()),
            300);
  // The next call keeps its carrier.
  ASSERT_TRUE(client.DialAndLogOnP());
  EXPECT_TRUE(client.Request("PT22", TrackingRecord("A1234567895")).bodyOk);
  EXPECT_TRUE(client.Carrier());
}

TEST(HostSimFault, NoiseDamagesLineDataButNotModemResults) {
  SimProcess sim(FastOptions({"--noise", "0.01"}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Command("ATE0", "\r\nOK\r\n"));
  ASSERT_TRUE(client.Command("ATDT 18005551212", "\r\nCONNECT 2400\r\n"));
  // The prompt has come through the noise and may be garbled, so it is read away by time and not
  // by waiting for its text.
  client.ReadFor(100);
  client.Send("+++");
  client.ReadFor(50);
  // OK has to arrive unharmed here too, after a call in which the line data was noisy.
  ASSERT_TRUE(client.Command("ATH", "\r\nOK\r\n"));
  ASSERT_TRUE(client.WaitForCarrier(false));
  // Long replies cannot all pass a 1 % bit error rate intact.
  ASSERT_TRUE(client.Command("ATDT 18005551212", "CONNECT"));
  client.ReadFor(100);
  // Sent without waiting for the READY text, which may arrive damaged. The noise is on what the
  // host sends, so the host word itself is understood.
  client.Send("ZORERI\r");
  client.ReadFor(100);
  int damaged = 0;
  for (int i = 0; i < 5; ++i) {
    client.Pending().clear();
    // Number 0 is always taken. After a damaged reply the client may be out of step, and a refusal
    // would be a much shorter reply with less to damage.
    client.sendSeq = 0;
    const Reply r = client.Request("PT22", TrackingRecord("1Z4A7E2W0312345677"), 300);
    // Adds one for each reply that failed in any way, be it length, header check or body check.
    damaged += !(r.complete && r.headerOk && r.bodyOk);
  }
  // Asks for three of five and not all of them, as the noise is random.
  EXPECT_GE(damaged, 3);
}

// Each bound is a lower limit set below the expected time, so a slow machine cannot fail the test.
// The delay of 20000 ms shrinks to 200 at the scale of 0.01 and must reach 150. The two line
// speeds give about 97 ms, at ten bits to the byte, and must reach 70.
TEST(HostSimFault, SlowDelayedAndPacedRepliesTakeTheirTime) {
  struct Case {
    QStringList options;
    int atLeastMs;
  };
  // 2327 bytes at 2400 bits per second take 9.7 s, scaled by 0.01.
  const Case cases[] = {
      {{"--reply-delay", "20000"}, 150}, {{"--slow-reply", "2400"}, 70}, {{"--pace"}, 70}};
  for (const Case &c : cases) {
    SimProcess sim(FastOptions(c.options));
    ASSERT_TRUE(sim.Started());
    SimClient client(sim.Port());
    ASSERT_TRUE(client.DialAndLogOnP());
    QElapsedTimer clock;
    // Started after the log-on, so that the time covers one request and its reply and nothing of
    // the call set-up.
    clock.start();
    const Reply r = client.Request("PT22", TrackingRecord("1Z4A7E2W0312345677"));
    EXPECT_TRUE(r.bodyOk);
    EXPECT_GE(clock.elapsed(), c.atLeastMs) << c.options.join(' ').toStdString();
  }
}

TEST(HostSimFault, ScenarioFileSetsOptionsAndTheCommandLineWins) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("scenario.json"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Holds one option of each kind: a number, a list and a text. The access method is also given on
  // the command line, with another letter, to see which of the two is used.
  file.write(R"({"busy-first": 1, "dial": ["5550100=no-dialtone"], "access-method": "S"})");
  file.close();
  SimProcess sim(FastOptions({"--scenario", path, "--access-method", "P"}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  // The first dial uses up the single busy call. The next fails because of the number dialled, and
  // the third, to a number with no entry of its own, gets through.
  EXPECT_TRUE(client.Command("ATDT 18005551212", "BUSY"));
  EXPECT_TRUE(client.Command("ATDT 5550100", "NO DIALTONE"));
  ASSERT_TRUE(client.DialAndLogOnP());
  const Reply r = client.Exchange(hostlink::frame::kTypeAccessMethod, {});
  ASSERT_EQ(r.body.size(), 3);
  // The file says S and the command line says P, so P shows that the command line has the last
  // word.
  EXPECT_EQ(r.body[2], 'P');
}

TEST(HostSimFault, ExampleScenarioLoads) {
  SimProcess sim(
      FastOptions({"--scenario", QStringLiteral(QRB_SOURCE_DIR "/hostsim/data/bad-line.json")}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  // The busy first call shows that the settings in the file took effect, beyond the file being
  // accepted.
  EXPECT_TRUE(client.Command("ATDT 18005551212", "BUSY"));
}

TEST(HostSimFault, BadOptionsAreRefusedAndHelpListsEveryOption) {
  QProcess help;
  help.start(SimulatorPath(), {QStringLiteral("--help")});
  ASSERT_TRUE(help.waitForFinished(10000));
  EXPECT_EQ(help.exitCode(), 0);
  const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
  // Looks for each name anywhere in the help text. A renamed or removed option has to be changed
  // here as well.
  for (const char *option : {"--port",
                             "--pty",
                             "--data",
                             "--host-word",
                             "--network-user",
                             "--network-password",
                             "--access-method",
                             "--transfer",
                             "--other-byte-order",
                             "--center-down",
                             "--leased-line",
                             "--greeting",
                             "--dial",
                             "--silent-modem",
                             "--no-dialtone",
                             "--busy-first",
                             "--no-answer-first",
                             "--pace",
                             "--noise",
                             "--drop-carrier-after",
                             "--vanish-after",
                             "--network-echo",
                             "--late-reply",
                             "--damage-header",
                             "--damage-body",
                             "--wrong-sequence",
                             "--repeat-sequence",
                             "--zero-sequence",
                             "--host-error",
                             "--empty-reply",
                             "--truncate-reply",
                             "--truncate-fill",
                             "--truncate-close",
                             "--duplicate-reply",
                             "--telnet-storm",
                             "--carrier-line-off",
                             "--reply-delay",
                             "--slow-reply",
                             "--log",
                             "--time-scale",
                             "--scenario"})
    EXPECT_TRUE(text.contains(QLatin1String(option))) << option;
  QProcess list;
  list.start(SimulatorPath(), {QStringLiteral("--list-data")});
  // The simulator must print its list and end by itself instead of going on to wait for a client.
  ASSERT_TRUE(list.waitForFinished(10000));
  const QByteArray numbers = list.readAllStandardOutput();
  EXPECT_TRUE(numbers.contains("1Z7F3E8A1290455125") && numbers.contains("long reply (file)"));
  // One example for each way to be wrong: an unknown choice, a port that is not a number, a dial
  // entry without a result, a rate above 1, a data file that does not exist and a stray argument.
  // Each must end the program with exit code 2.
  for (const QStringList &bad :
       {QStringList{"--transfer", "fax"}, QStringList{"--port", "x"},
        QStringList{"--dial", "nonsense"}, QStringList{"--noise", "2"},
        QStringList{"--data", "/nonexistent.json"}, QStringList{"extra"}}) {
    QProcess p;
    p.start(SimulatorPath(), bad);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 2) << bad.join(' ').toStdString();
  }
}

} // namespace

namespace {

TEST(HostSimFault, NoiseOnTheClientsSideMakesTheHostIgnoreItsFrames) {
  SimProcess sim(FastOptions({"--noise-in", "0.02"}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Command("ATDT 18005551212", "CONNECT"));
  ASSERT_TRUE(client.WaitFor("-on: "));
  // The host word goes through the noise too; repeat until it is understood.
  bool ready = false;
  // Each try waits 200 ms, and the loop stops at the first READY, so that the host word is not
  // sent again once frames are expected.
  for (int i = 0; i < 20 && !ready; ++i)
    ready = client.Command("ZORERI", "DOZ READY", 200);
  ASSERT_TRUE(ready);
  int unanswered = 0;
  for (int i = 0; i < 5; ++i) {
    // A lost request leaves both sides unsure of the count, and number 0 is taken whatever the
    // host expects next.
    client.sendSeq = 0;
    // Counts the requests that brought no complete reply. One of the five may slip through the
    // noise undamaged.
    unanswered += !client.Request("PT22", TrackingRecord("A1234567895"), 200).complete;
  }
  EXPECT_GE(unanswered, 4); // a 100-byte frame rarely passes a 2 % byte error rate
  // Shows that the silence came from failed checks and not from a host that had stopped. The text
  // fits both the header and the body message.
  EXPECT_TRUE(sim.Log().contains("check value wrong"));
}

TEST(HostSimModem, CharactersBeforeTheAttentionAreSkipped) {
  SimProcess sim(FastOptions());
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Command("ATE0", "OK\r\n"));
  ASSERT_TRUE(client.Command("ATDT 18005551212", "CONNECT"));
  ASSERT_TRUE(client.WaitFor("-on: "));
  // The escape counts only when the line has been quiet before the pluses, so this pause keeps
  // them apart from what went before.
  QThread::msleep(100);
  client.Send("+++");
  // This OK means that the modem is taking commands again while the call is still up.
  ASSERT_TRUE(client.WaitFor("OK\r\n"));
  // The later passes of an exit hang-up still send pluses before ATH.
  client.Send("++++++ATH\r\n");
  EXPECT_TRUE(client.WaitFor("OK\r\n"));
  // The carrier must go as well, which shows that ATH was carried out behind the six pluses and
  // not merely answered.
  EXPECT_TRUE(client.WaitForCarrier(false));
}

} // namespace
