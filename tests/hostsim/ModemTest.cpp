// The simulator's Hayes modem, driven over RFC 2217 as the workstation drives it.

#include "tests/hostsim/SimClient.h"

#include <gtest/gtest.h>

#include <QThread>

using namespace hostsimtest;

namespace {

// A number to dial and the full result line, with the line ends around it.
struct DialCase {
  const char *number;
  QByteArray resultLine; // exactly as a V1 modem frames it
};

// All numbers are dialled on one connection, so the one that connects must stay last: once on
// line, a further ATDT would be data for the host.
TEST(HostSimModem, EachDialOutcomeSendsItsResultLine) {
  SimProcess sim(
      FastOptions({"--dial", "5550001=busy", "--dial", "5550002=no-carrier", "--dial",
                   "5550003=no-dialtone", "--dial", "5550004=error", "--dial", "5550005=host"}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Command("ATE0", "OK"));
  // "9,5550002" shows that a prefix for an outside line does not keep the number from matching its
  // entry.
  const DialCase cases[] = {
      {"5550001", "\r\nBUSY\r\n"},         {"9,5550002", "\r\nNO CARRIER\r\n"},
      {"5550003", "\r\nNO DIALTONE\r\n"},  {"5550004", "\r\nERROR\r\n"},
      {"5550005", "\r\nCONNECT 2400\r\n"},
  };
  for (const DialCase &c : cases) {
    // Drains what is left of the last answer, so it cannot be taken for the next one.
    client.ReadFor(20);
    client.Send(QByteArray("ATDT ") + c.number + "\r");
    EXPECT_TRUE(client.WaitFor(c.resultLine, 3000)) << c.number;
  }
}

// Without the option the speed in CONNECT is the one the client set on its port; with it, the
// option's value. Two clients share the second simulator because the first one is on line after
// its CONNECT and can take no more commands.
TEST(HostSimModem, ConnectSpeedFollowsTheLineOrTheOption) {
  SimProcess sim(FastOptions());
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  client.SetBaudRate(9600);
  EXPECT_TRUE(client.Command("ATDT 18005551212", "\r\nCONNECT 9600\r\n"));

  SimProcess fixed(FastOptions({"--connect-speed", "14400"}));
  ASSERT_TRUE(fixed.Started());
  SimClient other(fixed.Port());
  EXPECT_TRUE(other.Command("ATX0DT 18005551212", "\r\nCONNECT\r\n"));
  SimClient third(fixed.Port());
  EXPECT_TRUE(third.Command("ATDT 18005551212", "\r\nCONNECT 14400\r\n"));
}

// Two kinds of silence: a number that never answers, on a modem that otherwise works, and a modem
// that does not even echo.
TEST(HostSimModem, SilentNumberAndSilentModemSendNothing) {
  SimProcess sim(FastOptions({"--dial", "5550009=silent"}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  // Waiting for the line end too keeps a late "\r\n" from spoiling the check for silence below.
  ASSERT_TRUE(client.Command("ATE0", "OK\r\n"));
  client.Send("ATDT 5550009\r");
  EXPECT_TRUE(client.ReadFor(400).isEmpty());
  // A key pressed during the dial aborts it, as on a real modem.
  client.Send("\r");
  EXPECT_TRUE(client.WaitFor("NO CARRIER", 2000));

  SimProcess mute(FastOptions({"--silent-modem"}));
  ASSERT_TRUE(mute.Started());
  SimClient quiet(mute.Port());
  quiet.Send("ATZ\r");
  quiet.Send("ATDT 18005551212\r");
  EXPECT_TRUE(quiet.ReadFor(400).isEmpty());
}

// Compares all that arrives in a time window, so an extra byte fails as well as a missing one.
TEST(HostSimModem, EchoVerboseAndUnknownCommands) {
  SimProcess sim(FastOptions());
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  client.Send("ATZ\r");
  EXPECT_EQ(client.ReadFor(200), QByteArray("ATZ\r\r\nOK\r\n")); // echo on after reset
  client.Send("ATE0V1L0Y1&D2&C1\r");
  EXPECT_EQ(client.ReadFor(200), QByteArray("ATE0V1L0Y1&D2&C1\r\r\nOK\r\n"));
  // The cases share one modem and depend on their order: S7 is set to 60 and read back as 060, V0
  // makes ATX answer 0, and V1 brings the words back. Echo is already off, so the answers stand
  // alone.
  const std::pair<QByteArray, QByteArray> cases[] = {
      {"AT", "\r\nOK\r\n"},
      {"at&c1&d2\\n3%c0", "\r\nOK\r\n"},
      {"ATQ5", "\r\nERROR\r\n"},
      {"AT&Z", "\r\nERROR\r\n"},
      {"ATJ", "\r\nERROR\r\n"},
      {"ATS7=60", "\r\nOK\r\n"},
      {"ATS7?", "\r\n060\r\n\r\nOK\r\n"},
      {"ATE0V0", "0\r"},
      {"ATX", "0\r"},
      {"ATV1", "\r\nOK\r\n"},
      {"HELLO", ""},
  };
  for (const auto &[command, answer] : cases) {
    client.Send(command + "\r");
    EXPECT_EQ(client.ReadFor(150), answer) << command.constData();
  }
}

// The escape counts only after a pause, and it leaves the call up; it takes ATH in command state
// to drop the carrier.
TEST(HostSimModem, EscapeNeedsTheGuardTimeThenHangUpDropsCarrier) {
  SimProcess sim(FastOptions());
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Command("ATE0", "OK"));
  ASSERT_TRUE(client.Command("ATDT 18005551212", "CONNECT"));
  EXPECT_TRUE(client.WaitForCarrier(true));
  ASSERT_TRUE(client.WaitFor("-on: "));
  // Pluses straight after other data are data.
  client.Send("x+++");
  // No OK means the modem stayed on line and passed the pluses on.
  EXPECT_FALSE(client.ReadFor(300).contains("OK"));
  // The pause has to outlast the guard time, counted from the last byte sent.
  QThread::msleep(100);
  client.Send("+++");
  EXPECT_TRUE(client.WaitFor("\r\nOK\r\n", 2000));
  EXPECT_TRUE(client.Carrier());
  // Back on line and out again, then hang up.
  ASSERT_TRUE(client.Command("ATO", "CONNECT"));
  QThread::msleep(100);
  client.Send("+++");
  ASSERT_TRUE(client.WaitFor("OK", 2000));
  ASSERT_TRUE(client.Command("ATH", "OK"));
  EXPECT_TRUE(client.WaitForCarrier(false));
}

// In the default setting a DTR drop ends the call; with &D0 it must not.
TEST(HostSimModem, DroppingDtrHangsUpLikeAndD2) {
  SimProcess sim(FastOptions());
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Command("ATDT 18005551212", "CONNECT"));
  ASSERT_TRUE(client.WaitForCarrier(true));
  client.SetDtr(false);
  EXPECT_TRUE(client.WaitFor("NO CARRIER"));
  EXPECT_TRUE(client.WaitForCarrier(false));
  // DTR is raised again before the next command, so the modem is back in its normal state when ATZ
  // arrives.
  client.SetDtr(true);
  EXPECT_TRUE(client.Command("ATZ", "OK"));

  // With &D0 the modem ignores DTR.
  ASSERT_TRUE(client.Command("AT&D0DT 18005551212", "CONNECT"));
  ASSERT_TRUE(client.WaitForCarrier(true));
  client.SetDtr(false);
  // Gives a wrong hang-up time to show; checking the carrier at once could pass too early.
  client.ReadFor(200);
  EXPECT_TRUE(client.Carrier());
}

// The second client still gets its echo after the first has sent ATE0, so settings are not shared.
// Once the first has left in the middle of its call, a third can connect and dial.
TEST(HostSimModem, EveryClientHasItsOwnModemAndLeavingFreesIt) {
  SimProcess sim(FastOptions());
  ASSERT_TRUE(sim.Started());
  SimClient first(sim.Port());
  SimClient second(sim.Port());
  ASSERT_TRUE(first.Command("ATE0", "OK"));
  ASSERT_TRUE(first.Command("ATDT 18005551212", "CONNECT"));
  second.Send("AT\r");
  EXPECT_EQ(second.ReadFor(200), QByteArray("AT\r\r\nOK\r\n")); // still echoing
  first.Close();
  SimClient third(sim.Port());
  third.Send("ATE0\r");
  EXPECT_TRUE(third.WaitFor("OK"));
  EXPECT_TRUE(third.Command("ATDT 18005551212", "CONNECT"));
  EXPECT_TRUE(sim.Log().contains("client disconnected: the modem is freed"));
}

} // namespace

namespace {
// A DTR drop that &D0 tells the modem to ignore must not upset the escape either, and the call
// through the network has to survive it with data already exchanged.
TEST(HostSimModem, EscapeAfterDtrToggleWithAndD0) {
  SimProcess sim(FastOptions());
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.DialAndLogOnS("QRBDEMO1", "VL2026", "ATE0V1&D0"));
  EXPECT_TRUE(client.Request("PT22", TrackingRecord("1Z4A7E2W0312345677")).bodyOk);
  client.SetDtr(false);
  QThread::msleep(80);
  client.SetDtr(true);
  QThread::msleep(10);
  // The pluses come as three separate writes 5 ms apart, as from a program that sends them one by
  // one, and must still count as one escape.
  for (int i = 0; i < 3; ++i) {
    client.Send("+");
    QThread::msleep(5);
  }
  EXPECT_TRUE(client.WaitFor("OK", 500)) << sim.Log().right(1500).toStdString();
}
} // namespace
