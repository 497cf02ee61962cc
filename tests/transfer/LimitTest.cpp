// The reply's header announces its length; a real sender that sends far more (an endless
// sender, as far as the reply is concerned) is cancelled and the transfer fails, while a
// file of the announced length (with XMODEM's block padding) still arrives.
#include "link/transfer/Receivers.h"
#include "tests/support/PeerPrograms.h"
#include "tests/transfer/TransferHarness.h"

#include <gtest/gtest.h>

namespace {

using transfertest::PatternBytes;
using transfertest::RunSender;
using transfertest::SenderRun;

struct LimitCase {
  const char *name;
  std::vector<std::string> command;
  int method;
};

class LimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitTest, ASenderPastTheAnnouncedLengthIsCancelled) {
  const LimitCase &c = GetParam();
  QRB_REQUIRE_PEER(QString::fromStdString(c.command[0]));
  constexpr long long kAnnounced = 5000;
  for (const std::size_t size : {std::size_t(kAnnounced), std::size_t(4 * 1024 * 1024)}) {
    SCOPED_TRACE(size);
    SenderRun run;
    run.command = c.command;
    run.method = c.method;
    run.options.announcedLength = kAnnounced;
    const auto outcome = RunSender(run, PatternBytes(size, 5));
    ASSERT_TRUE(outcome.senderStarted);
    if (size == std::size_t(kAnnounced)) {
      EXPECT_EQ(outcome.result, 0) << outcome.messages;
      EXPECT_GE(outcome.received.size(), size);
      continue;
    }
    EXPECT_EQ(outcome.result, hostlink::transfer::kTransferTooLong) << outcome.messages;
    EXPECT_FALSE(outcome.targetExists);
    EXPECT_TRUE(outcome.leftovers.empty());
    // Told to stop, the sender gives up by itself instead of sending the rest.
    EXPECT_TRUE(outcome.senderEndedByItself) << outcome.messages;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryProtocol, LimitTest,
    ::testing::Values(LimitCase{"xmodem", {"sx", "-q", "{file}"}, 1},
                      LimitCase{"xmodem1k", {"sx", "-k", "-q", "{file}"}, 2},
                      LimitCase{"ymodem", {"sb", "-k", "-q", "{file}"}, 3},
                      LimitCase{"zmodem", {"sz", "-q", "{file}"}, 4},
                      LimitCase{"kermit", {"gkermit", "-q", "-i", "-s", "{file}"}, 0}),
    [](const ::testing::TestParamInfo<LimitCase> &info) { return std::string(info.param.name); });

} // namespace

#include "tests/link/LinkFixture.h"

namespace {

// The link tells its receiver the length the reply header announced: a host that goes on
// sending past it ends the request with 34, and no reply file is left to be read.
TEST_F(LinkTest, AReplyFileLongerThanItsHeaderSaysIsAFailedTransfer) {
  GoOnline();
  ApplicationLinkState().settings.transferMethod = "1"; // XMODEM
  int requests = 0;
  int blocks = 0;
  bool cancelled = false;
  QByteArray pending;
  line.OnWrite([&](testsupport::ScriptedLine &l, const QByteArray &written) {
    if (written.startsWith(QByteArray("\x04\x03\x02\x01", 4)))
      pending.clear();
    pending += written;
    if (pending.size() >= qsizetype(hostlink::frame::kHeaderSize) + 12 &&
        pending.startsWith(QByteArray("\x04\x03\x02\x01", 4))) {
      pending.clear();
      ++requests;
      blocks = 0;
      cancelled = false;
      l.Feed(HeaderOnly(ApplicationLinkState().recvSeq, 5000), 5);
      return;
    }
    if (written.contains('\x18'))
      cancelled = true;
    // A 'C' asks for the first block, an ACK for the next: 256 KiB of them, far past 5000.
    const bool asks = written == "C" || written == "\x06";
    if (!asks || cancelled || blocks >= 2048)
      return;
    ++blocks;
    QByteArray block;
    block += '\x01';
    block += char(blocks & 0xFF);
    block += char(~blocks & 0xFF);
    const QByteArray data(128, char('a' + blocks % 26));
    block += data;
    const std::uint16_t crc = hostlink::frame::Crc16(
        reinterpret_cast<const std::uint8_t *>(data.constData()), std::size_t(data.size()));
    block += char(crc >> 8);
    block += char(crc & 0xFF);
    l.Feed(block, 1);
  });
  RecordingLink link;
  int status = -1;
  int length = 0;
  EXPECT_EQ(link.NSPsend("PT22", "X", &status, &length), LinkCode::TransferFailed);
  EXPECT_GE(requests, 1);
  EXPECT_TRUE(cancelled);
  // 5000 bytes padded to 1024 are 5120: the block after them is refused (the one after
  // that may already be on its way).
  EXPECT_LE(blocks, 5120 / 128 + 2);
  EXPECT_FALSE(QFile::exists(link.ReplyFileNativePath()));
}

} // namespace
