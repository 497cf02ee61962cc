#pragma once
// Whole connections against qrb-hostsim, time-scaled: the simulator started with a dial
// plan, COM1 and the user's communications file pointed at it, and the reply read as the
// inquiry windows read it.
#include "link/CHostLink.h"
#include "tests/link/HostSimProcess.h"
#include "tests/link/LinkFixture.h"

// Integration tests run a hundred times faster unless told otherwise.
inline const bool kScaled = [] {
  if (qEnvironmentVariableIsEmpty("QRB_TIME_SCALE"))
    qputenv("QRB_TIME_SCALE", "0.01");
  return true;
}();

inline constexpr const char *kDelivered = "1Z4A7E2W0312345677";

inline QByteArray Pt22(const QByteArray &tracking) {
  QByteArray r = "PT22";
  r += "06" + QByteArray("4X2Y87").leftJustified(10, ' ');
  r += QByteArray("00").leftJustified(12, ' ');
  r += 'T';
  r += QByteArray::number(tracking.size()).rightJustified(2, '0') + tracking;
  return r;
}

inline QByteArray Comm(const QByteArray &access, const QByteArray &init = "ATE0V1L0Y1&D2&C1",
                       const QByteArray &speed = "2400") {
  return "5551212\r\n5553434\r\n" + access + "\r\nZORERI\r\n0\r\n" + init + "\r\n" + speed +
         "\r\n1\r\n";
}

class HostSimTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(kScaled);
    ASSERT_TRUE(PrepareSimulatorUser(tree));
  }
  void TearDown() override {
    ResetLinkState();
    testsupport::SetTestDebugMode(false);
  }
  // Starts the simulator and points COM1 and the user's settings at it.
  void Start(const QStringList &faults, const QByteArray &comm, bool pty = false) {
    // The secondary number reaches the packet network; a fault's own dial plan comes later
    // and wins.
    const QStringList args =
        QStringList{QStringLiteral("--dial"), QStringLiteral("5553434=network"),
                    QStringLiteral("--dial"), QStringLiteral("5551212=host")} +
        faults;
    ASSERT_TRUE(sim.Start(args, pty)) << sim.Stderr().constData();
    ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=" + sim.Target().toLatin1() + "\n"));
    ASSERT_TRUE(tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), comm));
  }
  // Asks for the delivered parcel and reads the whole reply; the link stays on line.
  void ReadDelivered(RecordingLink &link, QByteArray *reply) {
    int status = -1;
    int length = 0;
    ASSERT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), 0);
    ASSERT_EQ(ReadAll(link, length, reply), 0);
  }
  // Reads the whole reply as the inquiry windows do: ask for all of it until it is there.
  // With calls > 0, -1 after that many calls without the whole reply (a test that would
  // otherwise wait for ever).
  int ReadAll(RecordingLink &link, int length, QByteArray *reply, int calls = 0) {
    std::vector<char> buffer(std::size_t(std::max(length, 1)));
    for (int call = 0; calls <= 0 || call < calls; ++call) {
      int delivered = 0;
      bool end = false;
      const int r = link.ReadReply(buffer.data(), length, &delivered, &end, true, 120);
      if (r != 0)
        return r;
      *reply += QByteArray(buffer.data(), delivered);
      if (end || reply->size() >= length)
        return 0;
    }
    return -1;
  }

  LinkTree tree;
  platform::ScriptedMessageBoxes boxes;
  HostSimProcess sim;
};
