// Every receiver against every real sender that speaks its protocol, over a
// pseudo-terminal pair, for the sizes around the block boundaries and a large file.
#include "tests/support/PeerPrograms.h"
#include "tests/transfer/TransferHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using transfertest::PatternBytes;
using transfertest::RunOutcome;
using transfertest::RunSender;
using transfertest::SenderRun;

struct Sender {
  const char *name;
  std::vector<std::string> command;
  int method;
  bool padsBlocks; // XMODEM carries no length: the last block is filled with SUB
};

// The list is built on the first call and kept for the whole run, so references into it stay good.
// Tests refer to a sender by its index, so the order here decides which one each index means.
const std::vector<Sender> &Senders() {
  static const std::vector<Sender> senders = {
      {"sx", {"sx", "-q", "{file}"}, 1, true},
      {"sx_1k", {"sx", "-k", "-q", "{file}"}, 2, true},
      {"sb", {"sb", "-q", "{file}"}, 3, false},
      {"sb_1k", {"sb", "-k", "-q", "{file}"}, 3, false},
      {"sz", {"sz", "-q", "{file}"}, 4, false},
      {"sz_8k", {"sz", "-8", "-q", "{file}"}, 4, false},
      {"sz_escaped", {"sz", "-e", "-q", "{file}"}, 4, false}, // every control character escaped
      {"gkermit", {"gkermit", "-q", "-i", "-s", "{file}"}, 0, false},
      {"ckermit",
       {"kermit", "-Y", "-l", "{device}", "-b", "115200", "-i", "-s", "{file}"},
       0,
       false},
  };
  return senders;
}

const std::size_t kSizes[] = {0, 1, 127, 128, 129, 1023, 1024, 1025, 1024 * 1024};

// An ASSERT that fails here leaves only this function, not the calling test, so a caller that goes
// on afterwards can't assume the checks passed.
void ExpectDelivered(const Sender &sender, const std::vector<std::uint8_t> &sent,
                     const RunOutcome &outcome) {
  ASSERT_EQ(outcome.result, 0) << outcome.messages;
  ASSERT_TRUE(outcome.targetExists);
  EXPECT_TRUE(outcome.leftovers.empty());
  // Without padding the contents must match exactly. Comparing inside EXPECT_TRUE keeps a failure
  // message down to the two sizes instead of the bytes of a large file.
  if (!sender.padsBlocks) {
    EXPECT_TRUE(outcome.received == sent) << "received " << outcome.received.size() << " of "
                                          << sent.size() << " bytes, or different ones";
    return;
  }
  const auto &got = outcome.received;
  // This must come first: a shorter result would wrap the unsigned subtraction below and let
  // std::equal read past the end of got.
  ASSERT_GE(got.size(), sent.size());
  // 128 is used for the 1K sender as well, since 1024 is a multiple of it and a short tail may
  // come in small blocks. For 1025 bytes sent, 1152 passes with 127 bytes of padding, and so does
  // 2048 with 1023, the most that the next check allows.
  EXPECT_EQ(got.size() % 128, 0u);
  EXPECT_LT(got.size() - sent.size(), 1024u);
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), got.begin()));
  EXPECT_TRUE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(sent.size()), got.end(),
                          [](std::uint8_t b) { return b == 0x1A; }));
}

class InteropTest : public ::testing::TestWithParam<std::tuple<int, std::size_t>> {};

TEST_P(InteropTest, DeliversTheSendersFileExactly) {
  const Sender &sender = Senders()[static_cast<std::size_t>(std::get<0>(GetParam()))];
  const std::size_t size = std::get<1>(GetParam());
  QRB_REQUIRE_PEER(QString::fromStdString(sender.command[0]));
  SenderRun run;
  run.command = sender.command;
  run.method = sender.method;
  // The second argument changes with the size, and the + 1 keeps it from being 0 for the empty
  // file.
  const auto data = PatternBytes(size, static_cast<std::uint32_t>(size + 1));
  const RunOutcome outcome = RunSender(run, data);
  ASSERT_TRUE(outcome.senderStarted);
  ExpectDelivered(sender, data, outcome);
}

// Nine senders times nine sizes give 81 tests, named like sx_1k_1025. The range follows the list's
// size, so a sender added there is tested without a change here.
INSTANTIATE_TEST_SUITE_P(
    AllSenders, InteropTest,
    ::testing::Combine(::testing::Range(0, static_cast<int>(Senders().size())),
                       ::testing::ValuesIn(kSizes)),
    [](const ::testing::TestParamInfo<InteropTest::ParamType> &info) {
      return std::string(Senders()[static_cast<std::size_t>(std::get<0>(info.param))].name) + "_" +
             std::to_string(std::get<1>(info.param));
    });

} // namespace
