// The host layer alone: one frame in, its answer out, with and without the
// host's own faults; the direct log-on; and the hand-over to the transfer relay.

#include "hostsim/Host.h"
#include "tests/hostsim/SimClient.h"

#include <gtest/gtest.h>

#include <functional>

using namespace hostsim;

namespace {

// The demo data set the simulator comes with.
const HostData &Demo() {
  // Loaded once for the whole program. A failed load gives an empty data set here, which the check
  // at the start of AnswersOneFrame reports with a clear message.
  static const HostData data =
      HostData::Load(HostData::DefaultPath(), nullptr).value_or(HostData());
  return data;
}

// Builds a complete client frame, check values included, without a client or a line. A false
// goodUserCheck takes the user ID check from another name, so the frame is intact on the wire and
// wrong only in that field.
QByteArray RequestFrame(std::uint16_t sequence, std::uint16_t type, const QByteArray &body,
                        bool goodUserCheck = true) {
  hostlink::frame::Header h;
  h.sequence = sequence;
  h.type = type;
  h.dialAttempts = 1;
  h.accessMethod = 'S';
  h.userId = hostlink::frame::PadUserId16("NDEMO");
  h.userIdCheck = hostlink::frame::UserIdCheck(goodUserCheck ? "NDEMO" : "OTHER");
  const auto bytes = hostlink::frame::EncodeFrame(
      h, std::string_view(body.constData(), static_cast<std::size_t>(body.size())),
      hostlink::frame::ByteOrder::LowFirst);
  return QByteArray(reinterpret_cast<const char *>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

// Uses the same body and record builders as the tests over a line, so both kinds of test send the
// same request.
QByteArray Tracking(const QByteArray &number) {
  return hostsimtest::SimClient::RequestBody("PT22", hostsimtest::TrackingRecord(number));
}

// The defaults describe a reply that could not be read, which is what Decode returns for too few
// bytes.
struct Reply {
  bool headerOk = false;
  hostlink::frame::Header header;
  QByteArray body;
  bool bodyOk = false;
};

// Takes the bytes of exactly one reply. Bytes too few for a header give headerOk false, and
// anything missing or left over behind a body gives bodyOk false.
Reply Decode(const QByteArray &bytes) {
  Reply r;
  if (bytes.size() < static_cast<qsizetype>(hostlink::frame::kHeaderSize))
    return r;
  const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.constData());
  r.headerOk = hostlink::frame::DecodeHeader(p, r.header);
  const qsizetype length = r.header.bodyLength;
  r.body = bytes.mid(static_cast<qsizetype>(hostlink::frame::kHeaderSize), length);
  // A reply without a body has no check value either, so it counts as good. Otherwise the size
  // must fit exactly: a body of 3 needs 42 + 3 + 2 = 47 bytes. The size is compared first, so the
  // check never reads past the end of a short reply.
  r.bodyOk = length == 0 ||
             (bytes.size() == static_cast<qsizetype>(hostlink::frame::kHeaderSize) + length +
                                  static_cast<qsizetype>(hostlink::frame::kCheckSize) &&
              hostlink::frame::BodyCheckOk(p + hostlink::frame::kHeaderSize, r.header.bodyLength));
  return r;
}

// A host with everything it hands on recorded.
struct HostRig {
  // The callbacks keep a pointer to this rig, so it must stay where it was built and not be copied
  // or moved.
  explicit HostRig(SimOptions o = {}) : options(std::move(o)), host(3, options, Demo()) {
    host.send = [this](const QByteArray &bytes, double) { toClient += bytes; };
    host.hangUpWhenSent = [this](const QString &why) { hangUp = why; };
    host.startTransfer = [this](const std::string &body) { transferBody = body; };
    host.transferInput = [this](const QByteArray &bytes) { toSender += bytes; };
    // Plays the part of the relay, which here ends at once. The host is told so from within its
    // own call, and can therefore answer the frame that stopped the transfer before Receive
    // returns.
    host.stopTransfer = [this](const QString &why) {
      stopped = why;
      host.TransferEnded();
    };
  }
  // Returns what the host sent for these bytes alone, as the earlier output is cleared first. The
  // other records are kept from one call to the next.
  QByteArray Feed(const QByteArray &bytes) {
    toClient.clear();
    host.Receive(bytes);
    return toClient;
  }

  // Must stay ahead of host, because members are set up in the order they are declared and the
  // host is built from these options.
  SimOptions options;
  Host host;
  QByteArray toClient, toSender;
  QString hangUp, stopped;
  std::string transferBody;
};

// One frame for a fresh host, the fault to switch on before it and the reply expected.
struct FrameCase {
  const char *what;
  std::function<void(SimOptions &)> fault;
  QByteArray frame;
  // When this is false the fields below are not looked at, since a damaged header has nothing in
  // it to compare.
  bool headerOk;
  std::uint16_t replySequence;
  std::uint16_t status;
  QByteArray body; // null: the data set's answer
};

TEST(HostLayer, AnswersOneFrame) {
  // Without this check an empty data set would show up as a row of puzzling mismatches further
  // down.
  ASSERT_FALSE(Demo().Packages().empty()) << "the demo data set did not load";
  const QByteArray inTransit = Tracking("1Z9X0R5V0318877662");
  const HostAnswer answer = Demo().Answer(inTransit.toStdString());
  ASSERT_FALSE(answer.body.empty());
  const auto none = [](SimOptions &) {};
  // Each case gets a new host, so the proper reply number is 1, also when the request carries 0 or
  // is refused for carrying 5. The wrong-sequence fault adds 7 and gives 8, and the repeated one
  // goes back by one and gives 0.
  const FrameCase cases[] = {
      {"a request",
       none,
       RequestFrame(1, hostlink::frame::kTypeRequest, inTransit),
       true,
       1,
       answer.status,
       {}},
      {"sequence 0 is always taken",
       none,
       RequestFrame(0, hostlink::frame::kTypeRequest, inTransit),
       true,
       1,
       answer.status,
       {}},
      {"access method", none, RequestFrame(1, hostlink::frame::kTypeAccessMethod, {}), true, 1, 0,
       QByteArray("\x01\x00P", 3)},
      {"user ID check", none, RequestFrame(1, hostlink::frame::kTypeRequest, inTransit, false),
       true, 1, hostlink::frame::kStatusErrorText, "INVALID USER ID"},
      {"out of sequence", none, RequestFrame(5, hostlink::frame::kTypeRequest, inTransit), true, 1,
       hostlink::frame::kStatusErrorText, "MESSAGE OUT OF SEQUENCE"},
      {"unknown type", none, RequestFrame(1, 3, inTransit), true, 1,
       hostlink::frame::kStatusErrorText, "INVALID MESSAGE TYPE"},
      {"host error", [](SimOptions &o) { o.hostError = 1; },
       RequestFrame(1, hostlink::frame::kTypeRequest, inTransit), true, 1,
       hostlink::frame::kStatusErrorText, SimOptions().hostErrorText.toLatin1()},
      {"empty reply", [](SimOptions &o) { o.emptyReply = 1; },
       RequestFrame(1, hostlink::frame::kTypeRequest, inTransit), true, 1, answer.status, ""},
      {"wrong sequence",
       [](SimOptions &o) { o.wrongSequence = 1; },
       RequestFrame(1, hostlink::frame::kTypeRequest, inTransit),
       true,
       8,
       answer.status,
       {}},
      {"repeated sequence",
       [](SimOptions &o) { o.repeatSequence = 1; },
       RequestFrame(1, hostlink::frame::kTypeRequest, inTransit),
       true,
       0,
       answer.status,
       {}},
      {"damaged header",
       [](SimOptions &o) { o.damageHeader = 1; },
       RequestFrame(1, hostlink::frame::kTypeRequest, inTransit),
       false,
       0,
       0,
       {}},
  };
  for (const FrameCase &c : cases) {
    SimOptions options;
    c.fault(options);
    HostRig rig(options);
    // Goes straight to the frame stage without a log-on. The READY line is sent during this call,
    // before any input.
    rig.host.StartFrames();
    EXPECT_EQ(rig.toClient, QByteArray("\r\nDOZ READY\r\n")) << c.what;
    const Reply reply = Decode(rig.Feed(c.frame));
    EXPECT_EQ(reply.headerOk, c.headerOk) << c.what;
    if (!c.headerOk)
      continue;
    EXPECT_EQ(reply.header.sequence, c.replySequence) << c.what;
    EXPECT_EQ(reply.header.status, c.status) << c.what;
    // Holds for refusals and for the empty reply too: each is a proper frame, whatever its status.
    EXPECT_TRUE(reply.bodyOk) << c.what;
    // Null and empty differ here. The cases with {} are compared with the data set's answer, while
    // the empty reply passes "", which is not null and so demands a body of no bytes.
    EXPECT_EQ(reply.body, c.body.isNull() ? QByteArray::fromStdString(answer.body) : c.body)
        << c.what;
  }
}

TEST(HostLayer, DirectLogOnTakesTheHostWordAndRefusesTheThirdWrongOne) {
  HostRig rig;
  rig.host.StartLogOn();
  // The first wrong word brings the message and then the prompt again, so the client may try once
  // more.
  EXPECT_TRUE(rig.Feed("NOPE\r").startsWith("\r\nINVALID HOST NAME\r\n\r\nQRB CUSTOMER"));
  // The frame typed right after the host word is answered.
  const QByteArray out =
      rig.Feed("zoreri\r" + RequestFrame(1, hostlink::frame::kTypeAccessMethod, {}));
  // The word was typed in small letters, so its case does not matter.
  ASSERT_TRUE(out.startsWith("\r\nDOZ READY\r\n"));
  // The READY line is 13 bytes long with its line ends. What follows is the answer to the frame,
  // which shows that bytes arriving in one piece with the host word are not lost.
  EXPECT_TRUE(Decode(out.mid(13)).headerOk);

  HostRig refused;
  refused.host.StartLogOn();
  // Two words in one piece count as two tries, as each carriage return ends a word. The host must
  // not have asked for a hang-up yet.
  refused.Feed("A\rB\r");
  EXPECT_TRUE(refused.hangUp.isEmpty());
  EXPECT_EQ(refused.Feed("C\r"), QByteArray("\r\nLOG-ON REFUSED\r\n"));
  EXPECT_EQ(refused.hangUp, QStringLiteral("three wrong host words"));
}

// A body above the frame limit is announced in a header and then handed to the relay. From then on
// the client's bytes belong to the relay, until the start of a frame shows that the client has
// moved on.
TEST(HostLayer, LongReplyGoesToTheRelayUntilTheClientSendsAFrame) {
  HostRig rig;
  rig.host.StartFrames();
  const QByteArray header =
      rig.Feed(RequestFrame(1, hostlink::frame::kTypeRequest, Tracking("1Z7F3E8A1290455125")));
  const Reply announced = Decode(header);
  EXPECT_TRUE(announced.headerOk);
  // The header gives the true length although the body does not follow it. The relay must have
  // been handed exactly that many bytes.
  EXPECT_GT(announced.header.bodyLength, hostlink::frame::kMaxBody);
  EXPECT_EQ(header.size(), static_cast<qsizetype>(hostlink::frame::kHeaderSize))
      << "the body goes by file";
  EXPECT_EQ(rig.transferBody.size(), announced.header.bodyLength);
  EXPECT_TRUE(rig.host.Transferring());

  // These are the control characters NAK and ACK, as a receiver sends them. They go on to the
  // relay unchanged and the host answers nothing itself.
  EXPECT_EQ(rig.Feed("\x15\x06"), QByteArray());
  EXPECT_EQ(rig.toSender, QByteArray("\x15\x06"));
  // The frame comes behind one more ACK in the same piece, so the host has to find the mark inside
  // the data and not just at its start. The frame is then answered as the second of the call.
  const Reply next =
      Decode(rig.Feed("\x06" + RequestFrame(2, hostlink::frame::kTypeAccessMethod, {})));
  EXPECT_EQ(rig.stopped, QStringLiteral("client sent a frame"));
  EXPECT_FALSE(rig.host.Transferring());
  EXPECT_TRUE(next.headerOk);
  EXPECT_EQ(next.header.sequence, 2);
}

} // namespace
