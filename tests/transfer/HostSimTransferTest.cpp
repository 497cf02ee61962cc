// A long reply through qrb-hostsim by each transfer method: the host's real sender, the
// simulated modem and network, our link and our receiver, end to end.
#include "link/CHostLink.h"
#include "profile/NetworkCredentials.h"
#include "profile/ProfileStore.h"
#include "tests/link/HostSimFixture.h"
#include "tests/support/PeerPrograms.h"

#include <gtest/gtest.h>

namespace {

// One transfer method as the two ends know it: the simulator takes the name, our link takes the
// number from LOG.FIL. Both must mean the same protocol, or sender and receiver would not
// understand each other.
struct Method {
  const char *name; // as qrb-hostsim's --transfer takes it
  int number;       // TransferMethod in LOG.FIL
  const char *sender;
};

class HostSimTransfer : public ::testing::TestWithParam<Method> {
protected:
  void SetUp() override {
    ASSERT_TRUE(kScaled);
    ASSERT_TRUE(PrepareSimulatorUser(tree));
  }
  void TearDown() override { ResetLinkState(); }

  LinkTree tree;
  platform::ScriptedMessageBoxes boxes;
  HostSimProcess sim;
};

TEST_P(HostSimTransfer, LongReplyArrivesWhole) {
  const Method &m = GetParam();
  QRB_REQUIRE_PEER(m.sender);
  // The simulator has to start first, because the profile written next needs its Target() as the
  // COM1 device.
  ASSERT_TRUE(
      sim.Start({QStringLiteral("--dial"), QStringLiteral("5551212=host"), QStringLiteral("--data"),
                 QStringLiteral(QRB_SOURCE_DIR "/tests/link/data/sized-replies.json"),
                 QStringLiteral("--transfer"), QString::fromLatin1(m.name)}))
      << sim.Stderr().constData();
  ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=" + sim.Target().toLatin1() + "\n"));
  // The last line of LOG.FIL is the method number, which makes our link choose the receiver that
  // fits the simulator's --transfer.
  ASSERT_TRUE(
      tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"),
                     "5551212\r\n5553434\r\nS\r\nZORERI\r\n0\r\nATE0V1L0Y1&D2&C1\r\n2400\r\n" +
                         QByteArray::number(m.number) + "\r\n"));
  RecordingLink link;
  int status = -1;
  int length = 0;
  // The request text ends in 4001, and the length reported back must be the same 4001.
  ASSERT_EQ(link.NSPsend("PT22", Pt22("1ZSIZE000000004001"), &status, &length), 0)
      << sim.Log().right(3000).constData() << qPrintable(link.Texts().join(QLatin1Char('|')));
  ASSERT_EQ(length, 4001);
  std::vector<char> buffer(4001);
  int delivered = 0;
  bool end = false;
  ASSERT_EQ(link.ReadReply(buffer.data(), length, &delivered, &end, true, 120), 0);
  ASSERT_EQ(delivered, 4001);
  const QByteArray reply(buffer.data(), delivered);
  EXPECT_TRUE(reply.contains("IN TRANSIT - SCAN 29"));
  // The stored file is the reply (XMODEM pads its last block), under the reply file's name.
  const QByteArray stored = tree.ReadFile(QStringLiteral("DAT/N1/TMP/nspmsg"));
  EXPECT_EQ(stored.left(4001), reply);
  // XMODEM carries no file size, so its padding stays: 4001 bytes fill 32 blocks of 128, which
  // makes 4096. Kermit, YMODEM and ZMODEM must store exactly 4001.
  if (m.number == 0 || m.number >= 3) {
    EXPECT_EQ(stored.size(), 4001);
  }
  // Hidden files are counted too, so a temporary file left beside nspmsg would make this 2.
  EXPECT_EQ(
      QDir(tree.Path(QStringLiteral("DAT/N1/TMP"))).entryList(QDir::Files | QDir::Hidden).size(),
      1);
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, HostSimTransfer,
                         ::testing::Values(Method{"kermit", 0, "gkermit"},
                                           Method{"xmodem", 1, "sx"}, Method{"xmodem-1k", 2, "sx"},
                                           Method{"ymodem", 3, "sb"}, Method{"zmodem", 4, "sz"}),
                         [](const ::testing::TestParamInfo<Method> &info) {
                           std::string name = info.param.name;
                           // GoogleTest allows only letters, digits and underscores in a test
                           // name, so "xmodem-1k" becomes "xmodem1k".
                           std::erase(name, '-');
                           return name;
                         });

} // namespace
