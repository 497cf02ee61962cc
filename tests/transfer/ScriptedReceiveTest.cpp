// Receivers against scripted senders on a memory port with a manual clock: the faults
// a real sender rarely shows on demand (silence, a dropped line, garbage, wrong block
// numbers, over-long packets, sizes that lie, cancels) and the recovery paths.
#include "link/transfer/Crc.h"
#include "link/transfer/KermitCodec.h"
#include "link/transfer/MemoryPort.h"
#include "link/transfer/Receivers.h"
#include "link/transfer/ZmodemCodec.h"
#include "platform/Clock.h"
#include "tests/transfer/ScriptedSender.h"
#include "tests/transfer/TransferHarness.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace transfertest;
using hostlink::transfer::kTransferCancelled;
using hostlink::transfer::kTransferFailed;
using hostlink::transfer::kTransferLineLost;
using hostlink::transfer::kTransferTimedOut;
namespace zm = hostlink::transfer::zmodem;

// These are the method numbers ReceiveFile takes; 5 is the first one without a receiver.
constexpr int kKermit = 0, kXmodem = 1, kXmodem1K = 2, kYmodem = 3, kZmodem = 4;
// However a transfer fails, it fails within this much real time.
constexpr qint64 kGiveUpWithinMs = 15 * 60 * 1000;

// The bytes step by 31 and wrap at 256, so seed 1 gives 1, 32, 63 and so on. Blocks with different
// seeds differ at each position, which shows up a lost, repeated or swapped block in a comparison.
Bytes Filled(std::size_t size, std::uint8_t seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i)
    b[i] = static_cast<std::uint8_t>(seed + i * 31);
  return b;
}

bool Contains(const Bytes &haystack, const Bytes &needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
         haystack.end();
}

// Runs one transfer from the memory port into a temporary directory. Receive returns only when the
// transfer is over, so a test must feed the port and set its hooks first; whatever the sender says
// later has to come from onWrite or onStarved.
class ScriptedReceive : public ::testing::Test {
protected:
  std::string Target() const { return dir_.path().toStdString() + "/nspmsg"; }
  // Collects the receiver's messages, so that a failing test can print why the transfer ended.
  int Receive(int method) {
    callbacks_.message = [this](const std::string &text) { messages_ += text + "\n"; };
    return hostlink::ReceiveFile(port_, method, Target(), callbacks_, options_);
  }
  Bytes Stored() const { return ReadBytes(Target()); }
  // The second argument of OtherEntries names an entry to overlook. It is empty here, so a
  // leftover temporary file counts as well as the target.
  void ExpectNothingLeft() const {
    EXPECT_FALSE(FileExists(Target()));
    EXPECT_TRUE(OtherEntries(dir_.path().toStdString(), "").empty());
  }

  platform::ManualClock clock_;
  QTemporaryDir dir_;
  hostlink::MemoryPort port_;
  hostlink::TransferCallbacks callbacks_;
  hostlink::TransferOptions options_;
  std::string messages_;
};

class EveryMethod : public ScriptedReceive, public ::testing::WithParamInterface<int> {};

TEST_P(EveryMethod, SilentSenderTimesOut) {
  EXPECT_EQ(Receive(GetParam()), kTransferTimedOut);
  EXPECT_FALSE(port_.Written().empty()) << "the receiver never prompted";
  // The manual clock's reading is multiplied by the time scale before it is held against the limit
  // of 900,000 ms.
  EXPECT_LT(clock_.NowMs() * platform::TimeScale(), kGiveUpWithinMs);
  ExpectNothingLeft();
}

TEST_P(EveryMethod, DroppedLineFails) {
  // The line drops when the receiver has run out of input, so the loss hits a transfer that has
  // already begun.
  port_.onStarved = [](hostlink::MemoryPort &p) { p.SetCarrier(false); };
  EXPECT_EQ(Receive(GetParam()), kTransferLineLost);
  ExpectNothingLeft();
}

TEST_P(EveryMethod, EndlessGarbageFails) {
  // A fixed seed yields the same garbage on each run, so a failure can be repeated.
  std::mt19937 random(11);
  // Input never dries up here, so a receiver that gave up only on silence would run forever. The
  // result may be any failure code, but it has to come within the time limit.
  port_.onStarved = [&](hostlink::MemoryPort &p) {
    Bytes junk(4096);
    for (auto &b : junk)
      b = static_cast<std::uint8_t>(random());
    p.Feed(junk);
  };
  EXPECT_LT(Receive(GetParam()), 0);
  EXPECT_LT(clock_.NowMs() * platform::TimeScale(), kGiveUpWithinMs);
  ExpectNothingLeft();
}

TEST_P(EveryMethod, AnOldReplyFileIsRemovedOnFailure) {
  // The sender stays silent, so the transfer fails without any data. The earlier file must still
  // go, or it could be read as the new reply.
  WriteBytes(Target(), FromText("the previous reply"));
  EXPECT_LT(Receive(GetParam()), 0);
  ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Methods, EveryMethod,
                         ::testing::Values(kKermit, kXmodem, kXmodem1K, kYmodem, kZmodem));

TEST_F(ScriptedReceive, UnknownMethodTransfersNothing) {
  // No receiver may start for an unknown number: not even a prompt is written to the line.
  EXPECT_LT(Receive(5), 0);
  EXPECT_TRUE(port_.Written().empty());
  ExpectNothingLeft();
}

// XMODEM and friends.

TEST_F(ScriptedReceive, XmodemDropsARepeatedBlock) {
  const Bytes one = Filled(128, 1), two = Filled(128, 2);
  // A sender repeats a block when our ACK got lost. The second copy must be acknowledged but not
  // stored, giving 256 bytes and not 384. 0x04 is EOT; it is fed twice for a receiver that
  // questions the first one.
  port_.Feed(
      Concat({XmodemBlock(1, one), XmodemBlock(1, one), XmodemBlock(2, two), {0x04}, {0x04}}));
  ASSERT_EQ(Receive(kXmodem), 0) << messages_;
  EXPECT_EQ(Stored(), Concat({one, two}));
}

TEST_F(ScriptedReceive, XmodemBlockOutOfSequenceCancels) {
  // Block 2 is missing, and XMODEM has no way to ask for an earlier block by number, so the
  // receiver can only cancel with CAN bytes (0x18).
  port_.Feed(Concat({XmodemBlock(1, Filled(128, 1)), XmodemBlock(3, Filled(128, 3))}));
  EXPECT_EQ(Receive(kXmodem), kTransferFailed);
  EXPECT_TRUE(Contains(port_.Written(), {0x18, 0x18}));
  ExpectNothingLeft();
}

TEST_F(ScriptedReceive, XmodemDamagedBlockIsAskedForAgain) {
  const Bytes data = Filled(128, 9);
  Bytes bad = XmodemBlock(1, data);
  // Three header bytes come before the data, so index 40 is data byte 37. The block number stays
  // intact and only the check can reveal the damage.
  bad[40] ^= 0x20;
  port_.Feed(bad);
  bool resent = false;
  port_.onWrite = [&](hostlink::MemoryPort &p, const std::uint8_t *d, std::size_t n) {
    // 0x15 is NAK. The flag lets the script answer only the first one, so later NAKs bring no
    // further copies.
    if (!resent && std::find(d, d + n, 0x15) != d + n) {
      resent = true;
      p.Feed(Concat({XmodemBlock(1, data), {0x04}, {0x04}}));
    }
  };
  ASSERT_EQ(Receive(kXmodem), 0) << messages_;
  EXPECT_EQ(Stored(), data);
}

TEST_F(ScriptedReceive, XmodemFallsBackToChecksumForAnOldSender) {
  const Bytes data = Filled(128, 4);
  bool answered = false;
  port_.onWrite = [&](hostlink::MemoryPort &p, const std::uint8_t *d, std::size_t n) {
    if (!answered && n == 1 && d[0] == 0x15) { // ignores 'C', answers the NAK
      answered = true;
      // The false makes the block end in a one-byte checksum in place of the CRC, as the NAK
      // prompt asks for.
      p.Feed(Concat({XmodemBlock(1, data, false), {0x04}, {0x04}}));
    }
  };
  ASSERT_EQ(Receive(kXmodem), 0) << messages_;
  EXPECT_EQ(Stored(), data);
}

TEST_F(ScriptedReceive, Xmodem1KMixesBlockSizes) {
  const Bytes big = Filled(1024, 5), small = Filled(128, 6);
  // The sequence number counts blocks, not bytes, so the 128-byte block after a 1024-byte one is
  // simply number 2. The start byte of each block tells its size.
  port_.Feed(Concat({XmodemBlock(1, big), XmodemBlock(2, small), {0x04}, {0x04}}));
  ASSERT_EQ(Receive(kXmodem1K), 0) << messages_;
  EXPECT_EQ(Stored(), Concat({big, small}));
}

TEST_F(ScriptedReceive, XmodemCancelledBySender) {
  // One good block has already been taken when the cancel arrives, so the data received so far
  // must be thrown away too.
  port_.Feed(Concat({XmodemBlock(1, Filled(128, 1)), {0x18, 0x18, 0x18}}));
  EXPECT_EQ(Receive(kXmodem), kTransferCancelled);
  ExpectNothingLeft();
}

TEST_F(ScriptedReceive, YmodemCutsTheFileToTheAnnouncedSize) {
  const Bytes data = Filled(256, 7);
  // The header block announces 200 bytes, so all 128 of block 1 are kept and only 72 of block 2.
  // The closing block 0 full of zeros has no file name, which ends the batch.
  port_.Feed(Concat({YmodemHeader("REPLY.TXT", 200),
                     XmodemBlock(1, Bytes(data.begin(), data.begin() + 128)),
                     XmodemBlock(2, Bytes(data.begin() + 128, data.end())),
                     {0x04},
                     {0x04},
                     XmodemBlock(0, Bytes(128, 0))}));
  ASSERT_EQ(Receive(kYmodem), 0) << messages_;
  EXPECT_EQ(Stored(), Bytes(data.begin(), data.begin() + 200));
}

TEST_F(ScriptedReceive, YmodemSizeAboveWhatWasSentFails) {
  // An EOT alone does not prove the file is complete: 128 bytes came where 1,000,000 were
  // announced.
  port_.Feed(
      Concat({YmodemHeader("REPLY.TXT", 1000000), XmodemBlock(1, Filled(128, 1)), {0x04}, {0x04}}));
  EXPECT_EQ(Receive(kYmodem), kTransferFailed);
  ExpectNothingLeft();
}

TEST_F(ScriptedReceive, YmodemEmptyBatchFails) {
  // A nameless block 0 right at the start means that the sender has no file to give, which counts
  // as a failure and not as an empty reply.
  port_.Feed(XmodemBlock(0, Bytes(128, 0)));
  EXPECT_EQ(Receive(kYmodem), kTransferFailed);
  ExpectNothingLeft();
}

TEST_F(ScriptedReceive, YmodemNameIsNeverAPath) {
  // The data goes to the path given to ReceiveFile whatever the header's name says; only the size
  // of 5 is used from it.
  port_.Feed(Concat({YmodemHeader("../../evil", 5),
                     XmodemBlock(1, Filled(128, 1)),
                     {0x04},
                     {0x04},
                     XmodemBlock(0, Bytes(128, 0))}));
  ASSERT_EQ(Receive(kYmodem), 0) << messages_;
  EXPECT_EQ(Stored().size(), 5u);
  EXPECT_TRUE(OtherEntries(dir_.path().toStdString(), "nspmsg").empty());
}

// ZMODEM.

Bytes ZmodemStart(long long announced) {
  // Frame type 4 is ZFILE; the subpacket after it carries the name and the announced length.
  return Concat({ZmodemBinaryHeader(4, 0), ZmodemFileInfo("REPLY.TXT", announced)});
}

Bytes ZmodemEnd(std::uint32_t position) {
  // Type 11 is ZEOF, whose position must equal the number of bytes sent. ZFIN and the closing "OO"
  // then end the session.
  const std::string fin = zm::EncodeHexHeader(zm::FrameType::ZFIN, 0);
  return Concat({ZmodemBinaryHeader(11, position), FromText(fin), FromText("OO")});
}

TEST_F(ScriptedReceive, ZmodemRecoversFromADamagedSubpacket) {
  const Bytes one = Filled(1024, 1), two = Filled(700, 2);
  // The last argument, true, damages the second subpacket. The first one is good, so the receiver
  // must ask to go on from 1024 and keep what it has; the script resends only the 700 bytes after
  // that.
  port_.Feed(Concat({ZmodemStart(1724), ZmodemBinaryHeader(10, 0), ZmodemSubpacket(one, 'i'),
                     ZmodemSubpacket(two, 'i', true)}));
  const Bytes repositioned = FromText(zm::EncodeHexHeader(zm::FrameType::ZRPOS, 1024));
  bool resent = false;
  port_.onWrite = [&](hostlink::MemoryPort &p, const std::uint8_t *d, std::size_t n) {
    if (!resent && Bytes(d, d + n) == repositioned) {
      resent = true;
      p.Feed(Concat({ZmodemBinaryHeader(10, 1024), ZmodemSubpacket(two, 'h'), ZmodemEnd(1724)}));
    }
  };
  ASSERT_EQ(Receive(kZmodem), 0) << messages_;
  EXPECT_TRUE(resent);
  EXPECT_EQ(Stored(), Concat({one, two}));
}

TEST_F(ScriptedReceive, ZmodemAnswersEverySubpacketEnd) {
  const Bytes a = Filled(100, 1), b = Filled(200, 2), c = Filled(300, 3), d = Filled(50, 4);
  // 'i' runs on without an answer, 'j' wants an ACK but runs on, 'k' wants an ACK and ends the
  // frame, and 'h' ends it without one. After 'k' a new data header is therefore needed, at 100 +
  // 200 + 300 = 600.
  port_.Feed(Concat({ZmodemStart(650), ZmodemBinaryHeader(10, 0), ZmodemSubpacket(a, 'i'),
                     ZmodemSubpacket(b, 'j'), ZmodemSubpacket(c, 'k'), ZmodemBinaryHeader(10, 600),
                     ZmodemSubpacket(d, 'h'), ZmodemEnd(650)}));
  ASSERT_EQ(Receive(kZmodem), 0) << messages_;
  EXPECT_EQ(Stored(), Concat({a, b, c, d}));
  // ZCRCQ and ZCRCW are acknowledged with the position reached.
  EXPECT_TRUE(Contains(port_.Written(), FromText(zm::EncodeHexHeader(zm::FrameType::ZACK, 300))));
  EXPECT_TRUE(Contains(port_.Written(), FromText(zm::EncodeHexHeader(zm::FrameType::ZACK, 600))));
}

TEST_F(ScriptedReceive, ZmodemCancelledBySender) {
  // The cancel comes after the file was announced but before any data.
  port_.Feed(Concat({ZmodemStart(10), Bytes(8, 0x18)}));
  EXPECT_EQ(Receive(kZmodem), kTransferCancelled);
  ExpectNothingLeft();
}

TEST_F(ScriptedReceive, ZmodemOverlongSubpacketsFail) {
  // The size matches the announced 9000, so only the length of the single subpacket can be the
  // reason for the failure.
  const Bytes huge = Filled(9000, 3);
  port_.Feed(ZmodemStart(9000));
  // This hook has no once-only flag: each request for position 0 gets the same subpacket again, so
  // the receiver has to give up by itself.
  port_.onWrite = [&](hostlink::MemoryPort &p, const std::uint8_t *d, std::size_t n) {
    if (Bytes(d, d + n) == FromText(zm::EncodeHexHeader(zm::FrameType::ZRPOS, 0)))
      p.Feed(Concat({ZmodemBinaryHeader(10, 0), ZmodemSubpacket(huge, 'h')}));
  };
  EXPECT_EQ(Receive(kZmodem), kTransferFailed);
  ExpectNothingLeft();
}

TEST_F(ScriptedReceive, ZmodemRefusesACommand) {
  // Type 18 is ZCOMMAND, which asks the receiving side to run a command. The receiver must answer
  // with a cancel of eight CAN bytes.
  port_.Feed(Concat({ZmodemBinaryHeader(18, 0), ZmodemSubpacket(FromText("rm -rf /"), 'k')}));
  EXPECT_EQ(Receive(kZmodem), kTransferFailed);
  EXPECT_TRUE(Contains(port_.Written(), Bytes(8, 0x18)));
  ExpectNothingLeft();
}

TEST_F(ScriptedReceive, ZmodemSizeAboveWhatWasSentFails) {
  // The end position 10 agrees with the data sent; only the size in the file information, 100000,
  // does not.
  port_.Feed(Concat({ZmodemStart(100000), ZmodemBinaryHeader(10, 0),
                     ZmodemSubpacket(Filled(10, 1), 'h'), ZmodemEnd(10)}));
  EXPECT_EQ(Receive(kZmodem), kTransferFailed);
  ExpectNothingLeft();
}

// Kermit.

std::string SendInit(int blockCheck) {
  // MAXL 94, time-out 5, no padding, CR, '#', 8th-bit prefix '&', check, repeat '~'.
  return std::string("~% @-#&") + static_cast<char>('0' + blockCheck) + "~";
}

class KermitBlockCheck : public ScriptedReceive, public ::testing::WithParamInterface<int> {};

TEST_P(KermitBlockCheck, UndoesEveryPrefix) {
  const int check = GetParam();
  // The Send-Init itself goes out with the one-character check, because the type it proposes holds
  // only from the next packet on.
  port_.Feed(
      Concat({KermitPacket(0, 'S', SendInit(check)), KermitPacket(1, 'F', "REPLY.TXT", check),
              KermitPacket(2, 'D', "a#A&a~%x&#A###&#~#?&&b", check),
              KermitPacket(3, 'Z', "", check), KermitPacket(4, 'B', "", check)}));
  ASSERT_EQ(Receive(kKermit), 0) << messages_;
  // In order: "#A" is 0x01, "&a" 0xE1, "~%x" five x, "&#A" 0x81, then the three quoted prefix
  // characters, "#?" 0x7F (0x3F with bit 6 flipped) and "&&" 0xA6, which is '&' with the high bit
  // set.
  const Bytes expected = {'a',  0x01, 0xE1, 'x', 'x',  'x',  'x', 'x',
                          0x81, '#',  '&',  '~', 0x7F, 0xA6, 'b'};
  EXPECT_EQ(Stored(), expected);
}

INSTANTIATE_TEST_SUITE_P(Types, KermitBlockCheck, ::testing::Values(1, 2, 3));

TEST_F(ScriptedReceive, KermitDamagedPacketIsNakedAndTakenAgain) {
  Bytes bad = KermitPacket(2, 'D', "hello", 1);
  // Index 5 is the second data character, after mark, length, sequence, type and 'h'. The 'e'
  // becomes 'd', which only the check can reveal.
  bad[5] ^= 0x01;
  port_.Feed(Concat({KermitPacket(0, 'S', SendInit(1)), KermitPacket(1, 'F', "R"), bad}));
  bool resent = false;
  port_.onWrite = [&](hostlink::MemoryPort &p, const std::uint8_t *d, std::size_t n) {
    // The type is the fourth byte of a packet, so n must be above 3 before it is read.
    if (!resent && n > 3 && d[3] == 'N') {
      resent = true;
      p.Feed(Concat(
          {KermitPacket(2, 'D', "hello"), KermitPacket(3, 'Z', ""), KermitPacket(4, 'B', "")}));
    }
  };
  ASSERT_EQ(Receive(kKermit), 0) << messages_;
  EXPECT_EQ(Stored(), FromText("hello"));
}

TEST_F(ScriptedReceive, KermitSizeAboveWhatWasSentFails) {
  // In the attribute packet, '1' is the tag for the length in bytes and '$' (36 - 32) says four
  // characters follow: 1000. Only the three of "abc" arrive, so the transfer must fail at the end
  // of the file.
  port_.Feed(Concat({KermitPacket(0, 'S', SendInit(1)), KermitPacket(1, 'F', "R"),
                     KermitPacket(2, 'A', "1$1000"), KermitPacket(3, 'D', "abc"),
                     KermitPacket(4, 'Z', "")}));
  EXPECT_EQ(Receive(kKermit), kTransferFailed);
  ExpectNothingLeft();
}

TEST_F(ScriptedReceive, KermitErrorPacketEndsTheTransfer) {
  // The sender's error text must reach the message callback, so that the user can learn the
  // reason.
  port_.Feed(Concat({KermitPacket(0, 'S', SendInit(1)), KermitPacket(1, 'E', "Disk full")}));
  EXPECT_EQ(Receive(kKermit), kTransferCancelled);
  EXPECT_NE(messages_.find("Disk full"), std::string::npos);
  ExpectNothingLeft();
}

TEST_F(ScriptedReceive, KermitOverlongPacketIsRejected) {
  // A long packet announcing more than two length characters can hold.
  Bytes p = {0x01, ' ', '"', 'D', 127, 127};
  unsigned s = 0;
  // The header check covers the bytes after the mark: they sum to 388, folding gives 390, whose
  // low six bits are 6, so the character is 38, '&'. With a correct check, the length remains the
  // only reason to refuse the packet. Each 127 stands for 95, one more than the highest base-95
  // digit.
  for (std::size_t i = 1; i < p.size(); ++i)
    s += p[i];
  p.push_back(static_cast<std::uint8_t>(32 + ((s + ((s & 0300) >> 6)) & 0x3F)));
  port_.Feed(
      Concat({KermitPacket(0, 'S', SendInit(1)), KermitPacket(1, 'F', "R"), p, Bytes(20000, 'x')}));
  EXPECT_LT(Receive(kKermit), 0);
  ExpectNothingLeft();
}

// A memory port that says it loses nothing, as a line set up as reliable does.
class ReliableMemoryPort : public hostlink::MemoryPort {
public:
  bool ReliableLine() const override { return true; }
};

TEST(KermitStreaming, TakenOnlyOnALineKnownToBeReliable) {
  // The sender offers streaming in its who-am-I field (after capabilities, window, long
  // length and checkpoint fields).
  const std::string offer = SendInit(1) + "     " + "   " + std::string(1, char(32 + (32 | 8)));
  for (const bool reliable : {false, true}) {
    platform::ManualClock clock;
    QTemporaryDir dir;
    ReliableMemoryPort reliablePort;
    hostlink::MemoryPort plainPort;
    hostlink::MemoryPort &port = reliable ? reliablePort : plainPort;
    port.Feed(KermitPacket(0, 'S', offer));
    // The result is ignored: the sender says nothing after its Send-Init, and only our answer to
    // it matters here.
    hostlink::ReceiveFile(port, kKermit, dir.path().toStdString() + "/nspmsg", {}, {});
    // Our answer to the Send-Init is the first packet written: MARK LEN SEQ 'Y' data check.
    const Bytes &out = port.Written();
    const auto mark = std::find(out.begin(), out.end(), std::uint8_t(0x01));
    ASSERT_GT(std::distance(mark, out.end()), 5);
    ASSERT_EQ(mark[3], 'Y');
    // The length counts everything after itself: sequence, type, data and check. With 16, the data
    // is 16 - 3 = 13 bytes, from mark + 4 up to but not including mark + 17, where the check
    // stands.
    const int length = mark[1] - 32;
    const std::vector<std::uint8_t> answer(mark + 4, mark + 2 + length - 1);
    EXPECT_EQ(hostlink::transfer::kermit::ParseSendInit(answer).params.streaming, reliable);
  }
}

// The kit's tables.

TEST(TransferOptions, ReadsTheListAsTheLinkPassesIt) {
  // Each list ends at its first 0. Entry 1007 takes the next entry as its key, so in {1007, 0} the
  // key reads as 0, meaning none.
  const struct {
    std::vector<int> list;
    bool option1006;
    int abortKey;
  } cases[] = {
      {{1006, 1007, 27, 0}, true, 27},
      {{1007, 27, 0}, false, 27},
      {{1006, 0}, true, 0},
      {{0}, false, 0},
      {{1007, 0}, false, 0}, // a key code missing at the end
  };
  for (const auto &c : cases) {
    const auto options = hostlink::TransferOptions::FromList(c.list.data());
    EXPECT_EQ(options.option1006, c.option1006);
    EXPECT_EQ(options.abortKey, c.abortKey);
  }
  EXPECT_EQ(hostlink::TransferOptions::FromList(nullptr).abortKey, 0);
}

// These numbers differ from the method numbers given to ReceiveFile: Kermit is 5 here but method 0
// there, so the two must not be mixed.
TEST(TransferProtocols, KitNamesByNumber) {
  const char *names[] = {"XMODEM",   "XMODEM 1K", "YMODEM", "XMODEM G 1K",
                         "YMODEM G", "KERMIT",    "ASCII",  "ZMODEM"};
  for (int i = 0; i < 8; ++i)
    EXPECT_STREQ(hostlink::ProtocolName(static_cast<hostlink::ProtocolNumber>(i)), names[i]);
}

TEST(TransferChecks, KnownCheckValues) {
  const Bytes digits = FromText("123456789");
  EXPECT_EQ(hostlink::transfer::Crc16(digits.data(), digits.size()), 0x31C3);
  // Crc32 returns the running value without the final inversion; the caller inverts it to get the
  // usual CRC-32.
  EXPECT_EQ(~hostlink::transfer::Crc32(digits.data(), digits.size(), 0xFFFFFFFFu), 0xCBF43926u);
  EXPECT_EQ(hostlink::transfer::CrcKermit(digits.data(), digits.size()), 0x2189);
  // The sliced CRC-32 and CRC-16 paths and the byte paths agree on every length.
  const Bytes data = Filled(100, 3);
  // The last argument carries the value from call to call, so feeding single bytes must equal one
  // call over all n. Length 0 is included, where the starting value must come back unchanged.
  for (std::size_t n = 0; n <= data.size(); ++n) {
    std::uint32_t byByte = 0xFFFFFFFFu;
    std::uint16_t byByte16 = 0x1D0F;
    for (std::size_t i = 0; i < n; ++i) {
      byByte = hostlink::transfer::Crc32(&data[i], 1, byByte);
      byByte16 = hostlink::transfer::Crc16(&data[i], 1, byByte16);
    }
    EXPECT_EQ(hostlink::transfer::Crc32(data.data(), n, 0xFFFFFFFFu), byByte) << n;
    EXPECT_EQ(hostlink::transfer::Crc16(data.data(), n, 0x1D0F), byByte16) << n;
  }
}

} // namespace
