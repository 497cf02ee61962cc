// Escape pressed during a transfer: the receiver tells the real sender to stop, the
// sender ends by itself, and no file is left behind.
#include "tests/support/PeerPrograms.h"
#include "tests/transfer/TransferHarness.h"

#include <gtest/gtest.h>

namespace {

using transfertest::PatternBytes;
using transfertest::RunSender;
using transfertest::SenderRun;

struct AbortCase {
  const char *name;
  // The first word is the program that must be installed for the case to run; the other words are
  // its arguments.
  std::vector<std::string> command;
  // This number selects our receiver and must match the program's protocol: 0 is Kermit, 1 XMODEM,
  // 2 XMODEM 1K, 3 YMODEM and 4 ZMODEM.
  int method;
};

class AbortTest : public ::testing::TestWithParam<AbortCase> {};

TEST_P(AbortTest, EscapeStopsTheSender) {
  const AbortCase &c = GetParam();
  QRB_REQUIRE_PEER(QString::fromStdString(c.command[0]));
  SenderRun run;
  run.command = c.command;
  run.method = c.method;
  // The list ends at the 0. Entry 1007 takes the number after it as the abort key, here 27 for
  // Escape.
  run.options = hostlink::TransferOptions::FromList(std::vector<int>{1006, 1007, 27, 0}.data());
  long received = 0;
  int progressCalls = 0;
  run.callbacks.progress = [&](hostlink::ProtocolNumber, hostlink::Direction direction,
                               long count) {
    EXPECT_EQ(direction, hostlink::Direction::Receive);
    received = count;
    ++progressCalls;
  };
  // The abort depends on the progress callback: it is requested once 64 KiB are reported, so the
  // transfer is well under way by then. The file is 8 MiB, 128 times as much, so the sender still
  // has plenty left to send when it is told to stop.
  run.callbacks.abortRequested = [&] { return received >= 64 * 1024; };
  run.senderExitMs = 5000;
  const auto outcome = RunSender(run, PatternBytes(8 * 1024 * 1024, 5));
  EXPECT_LT(outcome.result, 0);
  EXPECT_GT(progressCalls, 0);
  EXPECT_FALSE(outcome.targetExists);
  EXPECT_TRUE(outcome.leftovers.empty());
  EXPECT_TRUE(outcome.senderEndedByItself) << "the sender did not stop";
}

INSTANTIATE_TEST_SUITE_P(
    EveryProtocol, AbortTest,
    ::testing::Values(AbortCase{"xmodem", {"sx", "-q", "{file}"}, 1},
                      AbortCase{"xmodem1k", {"sx", "-k", "-q", "{file}"}, 2},
                      AbortCase{"ymodem", {"sb", "-k", "-q", "{file}"}, 3},
                      AbortCase{"zmodem", {"sz", "-q", "{file}"}, 4},
                      AbortCase{"kermit", {"gkermit", "-q", "-i", "-s", "{file}"}, 0},
                      AbortCase{
                          "ckermit",
                          {"kermit", "-Y", "-l", "{device}", "-b", "115200", "-i", "-s", "{file}"},
                          0}),
    [](const ::testing::TestParamInfo<AbortCase> &info) { return std::string(info.param.name); });

} // namespace
