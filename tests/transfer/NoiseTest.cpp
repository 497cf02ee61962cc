// A relay that corrupts bytes on their way to us: every protocol must recover and still
// deliver the file byte for byte.
#include "tests/support/PeerPrograms.h"
#include "tests/transfer/TransferHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using transfertest::MakeNoisyRelay;
using transfertest::PatternBytes;
using transfertest::RunSender;
using transfertest::SenderRun;
using transfertest::Wiring;

struct NoisyCase {
  const char *name;
  std::vector<std::string> command;
  int method;
  bool padsBlocks;
};

class NoiseTest : public ::testing::TestWithParam<NoisyCase> {};

TEST_P(NoiseTest, RecoversFromCorruptedBytes) {
  const NoisyCase &c = GetParam();
  QRB_REQUIRE_PEER(QString::fromStdString(c.command[0]));
  SenderRun run;
  run.command = c.command;
  run.method = c.method;
  run.wiring = c.command[0] == "kermit" ? Wiring::PseudoTerminal : Wiring::SocketPair;
  // About one damaged byte in 16 KiB: a dozen damaged packets in this file.
  int corrupted = 0;
  run.relay = [&](hostlink::CommPort &inner) {
    return MakeNoisyRelay(inner, 16 * 1024, &corrupted);
  };
  const auto data = PatternBytes(192 * 1024, 3);
  const auto outcome = RunSender(run, data);
  ASSERT_EQ(outcome.result, 0) << outcome.messages;
  EXPECT_GE(corrupted, 5);
  ASSERT_GE(outcome.received.size(), data.size());
  if (!c.padsBlocks) {
    EXPECT_EQ(outcome.received.size(), data.size());
  }
  EXPECT_TRUE(std::equal(data.begin(), data.end(), outcome.received.begin()));
}

INSTANTIATE_TEST_SUITE_P(
    EveryProtocol, NoiseTest,
    ::testing::Values(
        NoisyCase{"xmodem", {"sx", "-q", "{file}"}, 1, true},
        NoisyCase{"xmodem1k", {"sx", "-k", "-q", "{file}"}, 2, true},
        NoisyCase{"ymodem", {"sb", "-k", "-q", "{file}"}, 3, false},
        NoisyCase{"zmodem", {"sz", "-q", "{file}"}, 4, false},
        NoisyCase{"kermit", {"gkermit", "-q", "-S", "-i", "-s", "{file}"}, 0, false},
        // Streaming has no recovery: on a line not known to be reliable the
        // receiver does not take the sender's offer of it.
        NoisyCase{"kermit_streaming", {"gkermit", "-q", "-i", "-s", "{file}"}, 0, false},
        NoisyCase{"ckermit",
                  {"kermit", "-Y", "-l", "{device}", "-b", "115200", "-i", "-s", "{file}"},
                  0,
                  false}),
    [](const ::testing::TestParamInfo<NoisyCase> &info) { return std::string(info.param.name); });

} // namespace
