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
    EXPECT_EQ(outcome.result, kit::transfer::kTransferTooLong) << outcome.messages;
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
