// The host's framed exchange on a live line: the access-method answer, one
// reply of every record code, byte order, sequence numbers and bad input.

#include "hostsim/HostData.h"
#include "tests/hostsim/SimClient.h"

#include <gtest/gtest.h>

#include <QThread>

using namespace hostsimtest;

namespace {

// Loads the demo data once, on first use, and hands the same object to later callers, so the
// expected replies below are computed from the data set and not written into the tests.
const hostsim::HostData &Demo() {
  static const hostsim::HostData data =
      *hostsim::HostData::Load(hostsim::HostData::DefaultPath(), nullptr);
  return data;
}

// Gives exactly width bytes: short text is filled with spaces on the right and long text is cut,
// because the record fields have fixed widths. Padded("4X2Y87", 10) appends four spaces.
QByteArray Padded(const QByteArray &s, int width) {
  return s.leftJustified(width, ' ', true);
}

// The letter is a command line option, so each pass starts a simulator of its own. The three-byte
// body is a word that reads 1 in the reply's byte order, followed by the letter at index 2.
TEST(HostSimExchange, AccessMethodAnswerCarriesTheConfiguredLetter) {
  for (const char *letter : {"P", "S", "X"}) {
    SimProcess sim(FastOptions({"--access-method", letter}));
    ASSERT_TRUE(sim.Started());
    SimClient client(sim.Port());
    ASSERT_TRUE(client.DialAndLogOnP());
    const auto reply = client.Exchange(hostlink::frame::kTypeAccessMethod, {});
    ASSERT_TRUE(reply.complete && reply.headerOk && reply.bodyOk);
    EXPECT_EQ(reply.header.type, hostlink::frame::kTypeAccessMethod);
    // This is the first exchange after the log-on, so its answer is numbered 1.
    EXPECT_EQ(reply.header.sequence, 1);
    EXPECT_EQ(reply.header.status, 0);
    ASSERT_EQ(reply.body.size(), 3);
    EXPECT_EQ(reply.body[2], letter[0]);
    EXPECT_EQ(hostlink::frame::ReadWord(
                  reinterpret_cast<const std::uint8_t *>(reply.body.constData()), reply.order),
              1);
  }
}

// Reads the raw bytes off the line instead of a decoded reply, since the layout on the wire is
// what is tested here.
TEST(HostSimExchange, OtherByteOrderWritesTheMarkHighFirst) {
  SimProcess sim(FastOptions({"--other-byte-order"}));
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.DialAndLogOnP());
  client.Send(client.Frame(hostlink::frame::kTypeAccessMethod, {}));
  // The header is 42 bytes: 40 bytes of fields followed by a two-byte check value.
  const QByteArray head = client.ReadBytes(42);
  ASSERT_EQ(head.left(4), QByteArray("\x01\x02\x03\x04", 4));
  EXPECT_EQ(head.mid(8, 2), QByteArray("\x00\x03", 2)); // length 3, high byte first
  hostlink::frame::Header h;
  hostlink::frame::ByteOrder order;
  // The decoder is not told the byte order. It works it out from the header and reports it through
  // the last argument.
  EXPECT_TRUE(hostlink::frame::DecodeHeader(
      reinterpret_cast<const std::uint8_t *>(head.constData()), h, &order));
  EXPECT_EQ(order, hostlink::frame::ByteOrder::HighFirst);
  // Five bytes are the announced body of 3 and its two-byte check value. The word 1 now arrives as
  // 00 01, and with no --access-method given the letter is P.
  const QByteArray body = client.ReadBytes(5);
  EXPECT_EQ(body.left(3), QByteArray("\x00\x01P", 3));
}

// Sends one record after another over a single call. The expected text comes from the data set's
// own lookup methods, called with bare keys, so a match shows that the simulator picked the right
// fields out of the padded record.
TEST(HostSimExchange, EveryRecordCodeIsAnsweredFromTheDemoData) {
  SimProcess sim(FastOptions());
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.DialAndLogOnS());
  // This exchange uses up sequence number 1, which counts towards the total checked at the end.
  ASSERT_TRUE(client.Exchange(hostlink::frame::kTypeAccessMethod, {}).bodyOk);
  struct Case {
    QByteArray code, record;
    std::string expected;
  };
  // The fields written here come to 16 + 11 + 4 + 10 = 41 characters. The case table pads them to
  // 950 for the request and passes the same padded text to TracerReply, so both sides work on
  // identical input.
  const QByteArray tracer =
      "DI62VL2ZZ0000000" + QByteArray(11, ' ') + "T006" + Padded("4X2Y87", 10);
  const Case cases[] = {
      {"PT22", TrackingRecord("1Z4A7E2W0312345677"), Demo().TrackingReply("1Z4A7E2W0312345677")},
      {"PT22", "PT22064X2Y87    064X2Y87    R09" + Padded("3SPO44721", 40),
       Demo().ReferenceReply("4X2Y87", "3SPO44721")},
      {"PT37", "PT37064X2Y87    064X2Y87    T18" + Padded("1Z4A7E2W0312345677", 40) + "3",
       Demo().ShipmentReply("4X2Y87", 'T', "1Z4A7E2W0312345677")},
      {"DC31", "DC31C6218880018055025    ", Demo().DeliveryReply("C6218880018")},
      {"PT20", "PT20DZ0530309     OZ05" + Padded("10001", 40),
       Demo().TransitReply('Z', "10001", 'Z', "30309")},
      {"PT24", "PT24064X2Y87    00          T18" + Padded("1Z2B6W1Y0344100917", 40),
       Demo().PodReply("1Z2B6W1Y0344100917")},
      {"DI62", Padded(tracer, 950), Demo().TracerReply(Padded(tracer, 950).toStdString())},
  };
  for (const Case &c : cases) {
    const auto reply = client.Request(c.code, c.record);
    // A body is worth comparing only when the reply arrived whole, so a broken reply ends the test
    // here and names its record code.
    ASSERT_TRUE(reply.complete && reply.headerOk && reply.bodyOk) << c.code.constData();
    EXPECT_EQ(reply.header.status, 0);
    EXPECT_EQ(reply.body.toStdString(), c.expected) << c.code.constData();
  }
  // The number starts at 1 and moves on with each good exchange: one access-method request and
  // seven records make eight, so the next to send is 9.
  EXPECT_EQ(client.sendSeq, 9);
}

// Covers the sequence numbers a client may send: the last one again, which must bring the same
// reply; 0, which is taken; and one out of step, which is refused with a message.
TEST(HostSimExchange, RepeatedAndZeroSequenceAreAnsweredWrongOnesAreRefused) {
  SimProcess sim(FastOptions());
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.DialAndLogOnP());
  const auto first = client.Request("PT22", TrackingRecord("A1234567895"));
  ASSERT_TRUE(first.bodyOk);
  EXPECT_EQ(first.header.sequence, 1);
  // The client lost the reply and asks again under the same number.
  client.sendSeq = 1;
  const auto again = client.Request("PT22", TrackingRecord("A1234567895"));
  ASSERT_TRUE(again.bodyOk);
  EXPECT_EQ(again.header.sequence, 1);
  EXPECT_EQ(again.body, first.body);
  client.sendSeq = 0;
  EXPECT_TRUE(client.Request("PT22", TrackingRecord("A1234567895")).bodyOk);
  // Nine is well ahead of the few requests sent so far, so it can pass neither as a repeat nor as
  // the next number.
  client.sendSeq = 9;
  const auto wrong = client.Request("PT22", TrackingRecord("A1234567895"));
  // The refusal is itself a well-formed frame with a good body check. It differs from an answer by
  // its status of 999 and its text.
  ASSERT_TRUE(wrong.bodyOk);
  EXPECT_EQ(wrong.header.status, 999);
  EXPECT_EQ(wrong.body, QByteArray("MESSAGE OUT OF SEQUENCE"));
}

TEST(HostSimExchange, WrongUserIdCheckIsRefused) {
  SimProcess sim(FastOptions());
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.DialAndLogOnP());
  // Starts from a valid frame and spoils one field, so nothing else in it can be the reason for
  // the refusal.
  QByteArray frame = client.Frame(hostlink::frame::kTypeAccessMethod, {});
  frame[hostlink::frame::kOffUserIdCheck] = 'Z';
  // The header check must be computed again after the change. Otherwise the host would drop the
  // frame as line damage and never get as far as the user ID. It covers the first 40 bytes and is
  // stored high byte first, so 0x1234 would go in as 12 34.
  const auto crc =
      hostlink::frame::Crc16(reinterpret_cast<const std::uint8_t *>(frame.constData()), 40);
  frame[40] = char(crc >> 8);
  frame[41] = char(crc & 0xFF);
  client.Send(frame);
  const auto reply = client.ReadReply();
  ASSERT_TRUE(reply.complete);
  EXPECT_EQ(reply.header.status, 999);
  EXPECT_EQ(reply.body, QByteArray("INVALID USER ID"));
}

TEST(HostSimExchange, GarbageTruncatedAndDamagedFramesAreIgnoredThenServiceGoesOn) {
  SimProcess sim(FastOptions());
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.DialAndLogOnP());
  // Built once and then copied, so each damaged frame differs from a good one in a single bit.
  const QByteArray good = client.Frame(
      hostlink::frame::kTypeRequest, SimClient::RequestBody("PT22", TrackingRecord("A1234567895")));
  QByteArray badHeader = good;
  // Byte 5 lies in the header, just behind the four-byte mark, so the start of the frame is still
  // recognised and the header check is what fails.
  badHeader[5] = char(badHeader[5] ^ 0x20);
  QByteArray badBody = good;
  // Byte 50 is the ninth byte of the body, as the header takes 0 to 41. The header stays good and
  // the damage shows up in the body check.
  badBody[50] = char(badBody[50] ^ 0x01);
  client.Send("line noise \x04\x03\x02 more noise");
  client.Send(badHeader);
  client.Send(badBody);
  client.Send(good.left(30)); // truncated: dropped after the wait
  // Nothing may come back for any of the four pieces. The wait also lets the host give up on the
  // 30 bytes of the cut frame, so that it does not take the next frame as their continuation.
  EXPECT_TRUE(client.ReadFor(700).isEmpty());
  // An over-long record is refused with its own message.
  QByteArray huge = client.Frame(hostlink::frame::kTypeRequest, "X");
  hostlink::frame::Header h;
  // The header is decoded, given a new length and encoded again, so that its check value matches
  // the length of 5000. Changing the bytes in place would only produce another damaged header.
  hostlink::frame::DecodeHeader(reinterpret_cast<const std::uint8_t *>(huge.constData()), h);
  h.bodyLength = 5000;
  huge.resize(42);
  hostlink::frame::EncodeHeader(h, hostlink::frame::ByteOrder::LowFirst,
                                reinterpret_cast<std::uint8_t *>(huge.data()));
  // 5002 bytes are the announced body of 5000 plus two for the check value. The host has to get
  // past them, because an ordinary request follows and must be answered.
  client.Send(huge + QByteArray(5002, 'x'));
  const auto refused = client.ReadReply();
  ASSERT_TRUE(refused.complete);
  EXPECT_EQ(refused.header.status, 999);
  EXPECT_TRUE(refused.body.startsWith("MESSAGE TOO LONG"));
  const auto reply = client.Request("PT22", TrackingRecord("A1234567895"));
  EXPECT_TRUE(reply.complete && reply.bodyOk);
  // On the line the damaged and cut frames look alike, as silence. The log shows that each was
  // dropped for its own reason.
  const QString log = sim.Log();
  EXPECT_TRUE(log.contains("header check value wrong"));
  EXPECT_TRUE(log.contains("body check value wrong"));
  EXPECT_TRUE(log.contains("incomplete frame dropped"));
}

TEST(HostSimExchange, RandomBytesNeverStopTheHost) {
  SimProcess sim(FastOptions());
  ASSERT_TRUE(sim.Started());
  SimClient client(sim.Port());
  ASSERT_TRUE(client.DialAndLogOnP());
  // A fixed seed gives the same bytes on every run, so a failure can be repeated. The unsigned
  // arithmetic wraps round by definition.
  std::uint32_t seed = 12345;
  QByteArray noise;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const char c = char(seed >> 16);
    noise += c == '+' ? '-' : c; // keep clear of the modem escape
    // Plants a frame mark at i = 0, 997, 1994 and so on up to 19940, 21 in all, so the noise also
    // reaches the code that reads what follows a mark.
    if (i % 997 == 0)
      noise += QByteArray("\x04\x03\x02\x01", 4);
  }
  client.Send(noise);
  client.ReadFor(300);
  EXPECT_EQ(sim.Process().state(), QProcess::Running);
  client.sendSeq = 0;   // resynchronise
  QThread::msleep(400); // past the wait for any incomplete frame
  // Drops whatever the noise provoked, so that an old reply is not read as the answer to the next
  // request.
  client.Pending().clear();
  const auto reply = client.Request("PT22", TrackingRecord("A1234567895"));
  EXPECT_TRUE(reply.complete && reply.bodyOk) << sim.Log().right(2000).toStdString();
}

} // namespace
