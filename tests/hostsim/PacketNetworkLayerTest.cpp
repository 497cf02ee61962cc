// The packet network layer alone: the terminal dialogue of each greeting, the
// PAD's command state, the connect command and the escape back from the host.

#include "hostsim/PacketNetwork.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hostsim;

namespace {

struct Step {
  QByteArray typed;
  QByteArray answer; // exactly what the network sends back, echo included
};

// A network behind a connected call, with everything it passes on recorded.
struct NetworkRig {
  // Every callback is set before Start, so whatever the network sends or reports from its first
  // moment is recorded.
  explicit NetworkRig(SimOptions o = {}) : options(std::move(o)), network(7, options) {
    network.send = [this](const QByteArray &bytes) { toTerminal += bytes; };
    network.hostReached = [this] { ++hostReached; };
    network.toHost = [this](const QByteArray &bytes) { toHost += bytes; };
    network.hostLeft = [this] { ++hostLeft; };
    network.hangUp = [this](const QString &why) { hungUp = why; };
    network.Start();
  }
  QByteArray Type(const QByteArray &typed) {
    // Emptied for each line, so the result is the answer to this line only; toHost and the
    // counters keep adding up until a test clears them.
    toTerminal.clear();
    network.Receive(typed);
    return toTerminal;
  }
  // The steps run on the same network, each from the state the last one left, so an early mismatch
  // often explains those after it.
  void Walk(const std::vector<Step> &steps) {
    for (const Step &s : steps)
      EXPECT_EQ(Type(s.typed), s.answer) << "typed " << s.typed.toStdString();
  }

  SimOptions options;
  PacketNetwork network;
  QByteArray toTerminal, toHost;
  int hostReached = 0, hostLeft = 0;
  QString hungUp;
};

// Begins with its own line end; where the network sends another before it, the tests add "\r\n" in
// front.
const QByteArray kAreaCode = "\r\nYOUR AREA CODE AND LOCAL EXCHANGE (AAA,LLL)=";
// Session 7's port.
const QByteArray kNetworkBanner = "\r\n\r\nQRBNET 413 709 PORT 17\r\n\r\n@";

// The three greetings differ in what they ask: Terminal wants both the terminal and the area code,
// At goes from D1 straight to "@", and Blank starts at the area code. A blank or malformed entry,
// such as 413-709 without the comma, repeats the same question.
TEST(PacketNetworkLayer, EachGreetingLeadsToCommandState) {
  struct GreetingCase {
    NetworkGreeting greeting;
    std::vector<Step> steps;
  };
  const GreetingCase cases[] = {
      {NetworkGreeting::Terminal,
       {{"\r", "\r\n"},
        {"\r", "\r\nTERMINAL="},
        {"\r", "\r\nBLANK FIELD\r\nTERMINAL="},
        {"D1\r", "\r\n" + kAreaCode},
        {"413-709\r", "\r\nINVALID ENTRY" + kAreaCode},
        {"413,709\r", kNetworkBanner}}},
      {NetworkGreeting::At, {{"\r", "\r\n"}, {"\r", "\r\nTERMINAL="}, {"D1\r", "\r\n\r\n@"}}},
      {NetworkGreeting::Blank,
       {{"\r", "\r\n"},
        {"\r", "\r\nBLANK FIELD" + kAreaCode},
        {"\r", "\r\nBLANK FIELD" + kAreaCode},
        {"413,709\r", kNetworkBanner}}},
  };
  for (const GreetingCase &c : cases) {
    SimOptions options;
    options.greeting = c.greeting;
    NetworkRig rig(options);
    rig.Walk(c.steps);
    // The PAD echoes in command state until the terminal sets 2:0.
    EXPECT_EQ(rig.Type("STAT\r"), QByteArray("STAT\r\r\nFREE\r\n@"));
  }
}

// Walks one session from greeting to hang-up, with the PAD's parameters carried along.
TEST(PacketNetworkLayer, CommandStateConnectsAndTheDleEscapesBack) {
  NetworkRig rig;
  rig.Walk({{"\r", "\r\n"},
            {"\r", "\r\nTERMINAL="},
            {"D1\r", "\r\n" + kAreaCode},
            {"413,709\r", kNetworkBanner}});
  // "SET 2:0,4:5" is itself still echoed, as it takes effect only at its return; the lines after
  // it are not. The refused "SET 2:x" leaves parameter 2 at 0, as the next PAR? shows.
  rig.Walk({
      {"PAR?\r", "PAR?\r\r\nPAR 1:1 2:1\r\n@"},
      {"SET 2:0,4:5\r", "SET 2:0,4:5\r\r\n@"},
      {"SET 2:x\r", "\r\nERR\r\n@"},
      {"PAR?\r", "\r\nPAR 1:1 2:0 4:5\r\n@"},
      {"\r", "\r\n@"},
      {"FOO\r", "\r\nERR\r\n@"},
      {"C ZORERI,QRBDEMO1\r", "\r\nBLANK FIELD\r\n@"},
      {"C OTHER,QRBDEMO1,VL2026\r", "\r\nCLR NP\r\n@"},
      {"C ZORERI,QRBDEMO1,WRONG\r", "\r\nCLR NA\r\n@"},
  });
  EXPECT_EQ(rig.hostReached, 0);
  // The host name matches in lower case too. FRAME arrives in the same call as the command and
  // must be neither lost nor answered by the PAD.
  EXPECT_EQ(rig.Type("C zoreri,QRBDEMO1,VL2026\rFRAME"), QByteArray("\r\nZORERI CONNECTED\r\n"));
  EXPECT_EQ(rig.hostReached, 1);
  EXPECT_EQ(rig.toHost, QByteArray("FRAME")) << "what follows the command goes to the host";

  // Parameter 1 is still set: a DLE in the data is the PAD's escape.
  rig.toHost.clear();
  // The bytes before the DLE still go to the host. The DLE itself brings "\r\n@", and STAT, in the
  // same call, is already run as a PAD command.
  EXPECT_EQ(rig.Type("MORE\x10STAT\r"), QByteArray("\r\n@\r\nFREE\r\n@"));
  EXPECT_EQ(rig.toHost, QByteArray("MORE"));
  EXPECT_EQ(rig.hostLeft, 1);
  rig.Type("BYE\r");
  EXPECT_EQ(rig.hungUp, QStringLiteral("PAD hang-up command"));
}

// With the echo option, SET 2:0 is accepted but does not stop the echo in command state.
TEST(PacketNetworkLayer, EchoOptionKeepsEchoingAndTransfersPassUntouched) {
  SimOptions options;
  options.greeting = NetworkGreeting::At;
  options.networkEcho = true;
  NetworkRig rig(options);
  rig.Walk({{"\r", "\r\n"}, {"\r", "\r\nTERMINAL="}, {"D1\r", "\r\n\r\n@"}});
  EXPECT_EQ(rig.Type("SET 2:0\r"), QByteArray("SET 2:0\r\r\n@"));
  EXPECT_EQ(rig.Type("C ZORERI,QRBDEMO1,VL2026\r"),
            QByteArray("C ZORERI,QRBDEMO1,VL2026\r\r\nZORERI CONNECTED\r\n"));

  bool transferring = true;
  // The network asks through this callback whether a transfer is running; while it says yes, a DLE
  // belongs to the data and must reach the host together with the byte after it.
  rig.network.hostTransferring = [&] { return transferring; };
  EXPECT_EQ(rig.Type("\x10\x06"), QByteArray()) << "a transfer's DLE is no escape";
  EXPECT_EQ(rig.toHost, QByteArray("\x10\x06"));
  EXPECT_EQ(rig.hostLeft, 0);
}

} // namespace
