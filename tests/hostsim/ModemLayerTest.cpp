// The modem layer alone: command lines in, result lines out, and the call it
// hands to the far end; no transport, no host behind it.

#include "hostsim/Modem.h"

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace hostsim;

namespace {

// A modem with everything it tells either side recorded.
struct ModemRig {
  // The callbacks capture this, so a rig must stay where it was built; Connected below returns it
  // by pointer for that reason.
  explicit ModemRig(SimOptions o = {}) : options(std::move(o)), modem(1, options, shared) {
    modem.output = [this](const QByteArray &bytes) { toClient += bytes; };
    modem.carrierChanged = [this](bool on) { carrier = on; };
    modem.lineVanished = [this] { vanished = true; };
    modem.callStarted = [this](Modem::Call call) { calls.push_back(call); };
    modem.received = [this](const QByteArray &bytes) { upward += bytes; };
    modem.callEnded = [this] { ++callsEnded; };
  }
  // Types a line at the modem; what it answered, the echo included.
  QByteArray Type(const QByteArray &line) {
    // Clearing first limits the result to what this line caused. Only what the modem sends during
    // the call is returned; a dial result comes later and needs WaitForClient.
    toClient.clear();
    modem.ClientData(line);
    return toClient;
  }
  bool WaitForClient(const QByteArray &text) {
    // qWaitFor keeps the event loop running, without which the modem's timers could not fire.
    return QTest::qWaitFor([&] { return toClient.contains(text); }, 2000);
  }
  // Dials the host and waits for the carrier.
  bool Connect() {
    Type("ATDT 18005551212\r");
    return QTest::qWaitFor([&] { return carrier; }, 2000);
  }

  // The options and the shared line are declared before the modem because its constructor takes
  // them, and members are built in this order.
  SimOptions options;
  SharedLine shared;
  Modem modem;
  QByteArray toClient, upward;
  std::vector<Modem::Call> calls;
  bool carrier = false, vanished = false;
  int callsEnded = 0;
};

// The expected text starts with the typed line, as echo is still on while it is typed: E0 takes
// effect only when the return runs the line. V0 turns the result into a digit, Q1 leaves just the
// echo, and a line without AT gets no result at all.
TEST(ModemLayer, AnswersCommandLines) {
  const std::pair<QByteArray, QByteArray> cases[] = {
      {"ATZ\r", "ATZ\r\r\nOK\r\n"}, // echo is on after a reset
      {"ATE0\r", "ATE0\r\r\nOK\r\n"},
      {"ATE0V0\r", "ATE0V0\r0\r"},
      {"ATE0S7?\r", "ATE0S7?\r\r\n050\r\n\r\nOK\r\n"},
      {"ATE0&V\r", "ATE0&V\r\r\nACTIVE PROFILE: E0 V1 &C1 &D2\r\n\r\nOK\r\n"},
      {"ATE0I0\r", "ATE0I0\r\r\n14400\r\n\r\nOK\r\n"},
      {"ATE0Q1\r", "ATE0Q1\r"},
      {"ATE0X9\r", "ATE0X9\r\r\nERROR\r\n"},
      {"ATE0&Z\r", "ATE0&Z\r\r\nERROR\r\n"},
      {"ATE0O\r", "ATE0O\r\r\nNO CARRIER\r\n"}, // no call to go back to
      {"ATE0 S0=1 H0\r", "ATE0 S0=1 H0\r\r\nOK\r\n"},
      {"++ATE0\r", "++ATE0\r\r\nOK\r\n"}, // what comes before AT does not count
      {"ATE0X\x08\r", "ATE0X\x08\r\r\nOK\r\n"},
      {"HELLO\r", "HELLO\r"},
  };
  for (const auto &[line, answer] : cases) {
    // A new modem for each case, because E0, V0 or Q1 would otherwise carry over into the next
    // answer.
    ModemRig rig;
    EXPECT_EQ(rig.Type(line), answer) << line.toStdString();
  }
}

// A dial line, the result it must bring, and whether a call comes of it.
struct DialCase {
  QByteArray command;
  QByteArray result;
  bool connects;
};

// The X and V settings change only the wording of a result, never whether the call is made:
// 5550001 is busy as BUSY, as NO CARRIER under X0 and as 7 under V0, and 5550003 connects with or
// without the speed.
TEST(ModemLayer, DialPlanGivesEachResultAndConnectsTheCall) {
  SimOptions options;
  options.dialDelayMs = 0;
  options.dialPlan = {{"5550001", DialOutcome::Busy},
                      {"5550002", DialOutcome::NoDialTone},
                      {"5550003", DialOutcome::Network}};
  const DialCase cases[] = {
      {"ATE0DT 5550001\r", "\r\nBUSY\r\n", false},
      {"ATE0X0DT 5550001\r", "\r\nNO CARRIER\r\n", false}, // X0 knows no BUSY
      {"ATE0V0DT 5550001\r", "7\r", false},
      {"ATE0DT 5550002\r", "\r\nNO DIALTONE\r\n", false},
      {"ATE0DT\r", "\r\nNO CARRIER\r\n", false}, // no number
      {"ATE0DT 5550003\r", "\r\nCONNECT 2400\r\n", true},
      {"ATE0X0DT 5550003\r", "\r\nCONNECT\r\n", true},
  };
  for (const DialCase &c : cases) {
    ModemRig rig(options);
    rig.Type(c.command);
    // Even with no dial delay the result is waited for, not expected from Type.
    EXPECT_TRUE(rig.WaitForClient(c.result))
        << c.command.toStdString() << ": " << rig.toClient.toStdString();
    if (c.connects) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return rig.carrier; }, 2000));
      // The count is asserted before calls[0] is read, which would be out of range on an empty
      // list.
      ASSERT_EQ(rig.calls.size(), 1u);
      EXPECT_EQ(rig.calls[0], Modem::Call::Network);
    } else {
      EXPECT_TRUE(rig.calls.empty()) << c.command.toStdString();
      EXPECT_FALSE(rig.modem.CarrierDetect());
    }
  }
}

// Follows one call through its states: data, command state with the call held, data again, then
// the end by DTR. The callbacks must show each change on the right side.
TEST(ModemLayer, OnLineBytesGoUpUntilTheEscapeAndDtrEndsTheCall) {
  SimOptions options;
  options.dialDelayMs = 0;
  ModemRig rig(options);
  rig.Type("ATE0S12=1\r"); // a 20 ms guard time
  ASSERT_TRUE(rig.Connect());
  ASSERT_EQ(rig.calls, std::vector<Modem::Call>{Modem::Call::Host});
  // On line, even a line starting with AT is data and goes up unchanged, return included.
  rig.modem.ClientData("AT IS DATA NOW\r");
  EXPECT_EQ(rig.upward, QByteArray("AT IS DATA NOW\r"));

  // Silence of twice the guard time, so the pluses that follow count as an escape and not as data.
  QTest::qWait(40);
  rig.Type("+++");
  EXPECT_TRUE(rig.WaitForClient("\r\nOK\r\n"));
  EXPECT_EQ(rig.Type("ATO\r"), QByteArray("\r\nCONNECT 2400\r\n"));
  EXPECT_TRUE(rig.carrier) << "the escape keeps the call";

  // SetDtr does not go through Type, so the buffer is emptied by hand to leave only the NO CARRIER
  // it causes.
  rig.toClient.clear();
  rig.modem.SetDtr(false);
  EXPECT_EQ(rig.toClient, QByteArray("\r\nNO CARRIER\r\n"));
  EXPECT_FALSE(rig.carrier);
  EXPECT_EQ(rig.callsEnded, 1);
}

// A modem that has dialled the host, with the line fault set up.
std::unique_ptr<ModemRig> Connected(const std::function<void(SimOptions &)> &fault) {
  // The fault is put into the options before the rig is built from them. The CONNECT line is then
  // cleared, so tests see only what the far end sends.
  SimOptions options;
  options.dialDelayMs = 0;
  fault(options);
  auto rig = std::make_unique<ModemRig>(options);
  EXPECT_TRUE(rig->Connect());
  rig->toClient.clear();
  return rig;
}

// The limits count bytes from the far end, not the modem's own results: the CONNECT line alone is
// longer than 5 bytes, yet HELLO still arrives whole. Carrier loss ends the call and says so; a
// vanished line sends nothing more and reports no call end.
TEST(ModemLayer, CarrierLossAndAVanishingLineCutWhatTheFarEndSends) {
  struct LineFaultCase {
    const char *what;
    std::function<void(SimOptions &)> fault;
    QByteArray toClient;
    int callsEnded, carrierDrops, lineVanishes;
  };
  // With a limit of 5, HELLO passes and the rest is lost, MORE included. With both limits at 5 the
  // vanishing line wins, so no NO CARRIER follows. The last case sends 11 + 4 = 15 bytes, short of
  // its limit of 20.
  const LineFaultCase cases[] = {
      {"carrier loss", [](SimOptions &o) { o.dropCarrierAfter = 5; }, "HELLO\r\nNO CARRIER\r\n", 1,
       1, 0},
      {"vanishing line", [](SimOptions &o) { o.vanishAfter = 5; }, "HELLO", 0, 0, 1},
      {"both, the line first", [](SimOptions &o) { o.dropCarrierAfter = o.vanishAfter = 5; },
       "HELLO", 0, 0, 1},
      {"neither yet", [](SimOptions &o) { o.dropCarrierAfter = 20; }, "HELLO WORLDMORE", 0, 0, 0},
  };
  for (const LineFaultCase &c : cases) {
    const auto rig = Connected(c.fault);
    rig->modem.SendLine("HELLO WORLD");
    rig->modem.SendLine("MORE");
    EXPECT_EQ(rig->toClient, c.toClient) << c.what;
    EXPECT_EQ(rig->callsEnded, c.callsEnded) << c.what;
    EXPECT_EQ(rig->shared.carrierDrops, c.carrierDrops) << c.what;
    EXPECT_EQ(rig->shared.lineVanishes, c.lineVanishes) << c.what;
    EXPECT_EQ(rig->vanished, c.lineVanishes > 0) << c.what;
  }
}

// A rate of 1 hits every byte, so the result does not depend on chance: the length stays the same
// and each byte differs in exactly one bit.
TEST(ModemLayer, NoiseFlipsOneBitOfAByteSentOnLine) {
  const auto rig = Connected([](SimOptions &o) { o.noiseRate = 1; });
  const QByteArray sent(64, 'U');
  rig->modem.SendLine(sent);
  ASSERT_EQ(rig->toClient.size(), sent.size());
  // XOR leaves the changed bits. The cast matters where char is signed: a flipped top bit would
  // make the int 0xFFFFFF80, with 25 bits set instead of 1.
  for (qsizetype i = 0; i < sent.size(); ++i)
    EXPECT_EQ(__builtin_popcount(static_cast<unsigned char>(rig->toClient[i] ^ sent[i])), 1);
}

} // namespace
