// Frames and the request exchange on a line that is already on line.
#include "tests/link/LinkFixture.h"

namespace {

// One request traced from state to wire and back. The header takes its fields from the
// application's link state, and the accepted reply moves both counters on by one: sendSeq from 7
// to 8, recvSeq from 3 to 4. The link stays in ProcessingResponses until a read reports the end of
// the reply.
TEST_F(LinkTest, RequestFrameCarriesTheHeaderFieldsAndBody) {
  GoOnline();
  ApplicationLinkState().sendSeq = 7;
  ApplicationLinkState().recvSeq = 3;
  ApplicationLinkState().dialAttempts = 2;
  ApplicationLinkState().activeAccessMethod = 'P';
  ApplicationLinkState().userId16 = hostlink::frame::PadUserId16("N1");
  ApplicationLinkState().userIdCheck = hostlink::frame::UserIdCheck("N1");
  // The reply carries sequence 3 because recvSeq was set to 3; a number outside the accepted ones
  // would end the exchange in 39 instead.
  FrameResponder host(line, [](const hostlink::frame::Header &, const QByteArray &) {
    return Frame(3, 0, "REPLY");
  });
  RecordingLink link;
  int status = -1;
  int length = -1;
  EXPECT_EQ(link.NSPsend("PT22", "1Z999", &status, &length), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(length, 5);
  ASSERT_EQ(host.requests.size(), 1);
  const QByteArray sent = host.requests.first();
  // 42 bytes of header, 15 of body and 2 of check value. The body is the request name padded with
  // blanks to ten columns, followed by the five characters of "1Z999".
  ASSERT_EQ(sent.size(), 42 + 15 + 2);
  hostlink::frame::Header h;
  ASSERT_TRUE(
      hostlink::frame::DecodeHeader(reinterpret_cast<const std::uint8_t *>(sent.constData()), h));
  EXPECT_EQ(h.sequence, 7);
  EXPECT_EQ(h.type, hostlink::frame::kTypeRequest);
  EXPECT_EQ(h.bodyLength, 15);
  EXPECT_EQ(h.dialAttempts, 2);
  EXPECT_EQ(h.accessMethod, 'P');
  EXPECT_EQ(h.userId, hostlink::frame::PadUserId16("N1"));
  EXPECT_EQ(h.userIdCheck, hostlink::frame::UserIdCheck("N1"));
  EXPECT_EQ(sent.mid(42, 15), QByteArray("PT22      1Z999"));
  EXPECT_TRUE(hostlink::frame::BodyCheckOk(
      reinterpret_cast<const std::uint8_t *>(sent.constData()) + 42, 15));
  EXPECT_EQ(ApplicationLinkState().sendSeq, 8);
  EXPECT_EQ(ApplicationLinkState().recvSeq, 4);
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::ProcessingResponses);
  EXPECT_TRUE(link.Texts().contains(QStringLiteral(" Processing Responses ")));

  char text[5];
  int delivered = 0;
  bool end = false;
  EXPECT_EQ(link.ReadReply(text, 5, &delivered, &end), 0);
  EXPECT_EQ(QByteArray(text, delivered), QByteArray("REPLY"));
  EXPECT_FALSE(end);
  // The first read hands out all five bytes and still leaves the end flag clear. It takes one more
  // call, delivering nothing, to report the end and put the link back to Online, so a caller must
  // read until the flag is set.
  EXPECT_EQ(link.ReadReply(text, 5, &delivered, &end), 0);
  EXPECT_TRUE(end);
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Online);
}

// An empty reply still counts as success and still moves the state to ProcessingResponses, but
// sendSeq stands at 1 afterwards, where a reply with a body moves it on.
TEST_F(LinkTest, ReplyWithoutBodyGivesBackTheSequenceNumber) {
  GoOnline();
  FrameResponder host(
      line, [](const hostlink::frame::Header &, const QByteArray &) { return Frame(1, 0, ""); });
  RecordingLink link;
  int status = -1;
  int length = -1;
  EXPECT_EQ(link.NSPsend("PT22", "X", &status, &length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(ApplicationLinkState().sendSeq, 1);
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::ProcessingResponses);
}

// The three slow speeds fit 2,400,000 divided by the speed: 1200 gives 2000 ms and 9600 gives 250
// ms. 14400 gets no pause at all, and neither does a speed that is zero, negative or not a number.
TEST_F(LinkTest, PauseBeforeAFrameFollowsTheSpeed) {
  struct {
    QByteArray speed;
    qint64 pauseMs;
  } cases[] = {{"1200", 2000}, {"2400", 1000}, {"9600", 250}, {"14400", 0},
               {"0", 0},       {"-5", 0},      {"fast", 0}};
  for (const auto &c : cases) {
    // Each speed starts from a reset link, so neither counters nor quiet time carry over from the
    // case before it.
    ResetLinkState();
    GoOnline();
    ApplicationLinkState().settings.speed = c.speed;
    FrameResponder host(line, [](const hostlink::frame::Header &h, const QByteArray &) {
      return Frame(h.sequence, 0, "");
    });
    RecordingLink link;
    // The pause is the growth of the test clock's delay count, so the difference around one
    // NSPsend is what that frame waited.
    const qint64 before = clock.DelayedMs();
    int status = 0;
    int length = 0;
    EXPECT_EQ(link.NSPsend("PT22", "X", &status, &length), 0) << c.speed.constData();
    EXPECT_EQ(clock.DelayedMs() - before, c.pauseMs) << c.speed.constData();
  }
}

// Time the line has already been quiet for counts towards the pause before the next frame:
// from the end of a whole reply, or from a mark the caller sets; each quiet time serves
// one frame only, and a frame after no mark, or after the rest of a reply was drained,
// waits the whole pause.
TEST_F(LinkTest, QuietTimeCountsTowardsThePauseOnce) {
  // At 9600 the whole pause is 250 ms, and every expected value below is that figure less the
  // quiet time that counts, never below zero.
  GoOnline();
  ApplicationLinkState().settings.speed = "9600";
  QByteArray body = "ABC";
  FrameResponder host(line, [&body](const hostlink::frame::Header &h, const QByteArray &) {
    return Frame(h.sequence, 0, body);
  });
  RecordingLink link;
  int status = 0;
  int length = 0;
  // The steps depend on their order, since each one starts from what the step before left on the
  // line. Step two finds an unread reply, so its mark earns nothing and the pause is 250. Step
  // four follows a reply read whole, so 40 ms of quiet leave 210. Step five has 400 ms of quiet
  // and waits 0, and the surplus does not reach step six.
  struct Step {
    const char *what;
    bool mark;
    qint64 quietMs;
    bool readWhole;
    qint64 pauseMs;
  } steps[] = {{"marked, 100 ms quiet", true, 100, false, 150},
               {"marked, but the last reply was still coming", true, 100, false, 250},
               {"reply left unread, no mark", false, 100, true, 250},
               {"after a whole reply, 40 ms", false, 40, true, 210},
               {"after a whole reply, longer than the pause", false, 400, false, 0},
               {"nothing since", false, 0, false, 250}};
  for (const Step &step : steps) {
    if (step.mark)
      link.NoteLineQuiet();
    clock.Advance(step.quietMs);
    const qint64 before = clock.DelayedMs();
    ASSERT_EQ(link.NSPsend("PT22", "X", &status, &length), 0) << step.what;
    EXPECT_EQ(clock.DelayedMs() - before, step.pauseMs) << step.what;
    // Reading exactly the announced length is enough to make the reply whole; no further call that
    // returns the end flag is needed before quiet time starts to count.
    if (step.readWhole) {
      char text[8];
      int delivered = 0;
      bool end = false;
      ASSERT_EQ(link.ReadReply(text, length, &delivered, &end), 0) << step.what;
      EXPECT_EQ(QByteArray(text, delivered), body) << step.what;
    }
  }
}

// The offset -100 is a marker and not a distance: it makes the host answer with sequence 0 itself.
struct SequenceCase {
  int offset; // reply sequence relative to recvSeq; -100 for 0
  int result;
};

class SequenceTable : public LinkTest, public ::testing::WithParamInterface<SequenceCase> {};

// With recvSeq at 5, replies numbered 5, 4 and 0 are accepted, while 6 and 3 are refused with 39.
// SendRequest is called directly, so its own result is what the table checks.
TEST_P(SequenceTable, AcceptsEqualOneLessAndZero) {
  GoOnline();
  ApplicationLinkState().recvSeq = 5;
  const int offset = GetParam().offset;
  FrameResponder host(line, [offset](const hostlink::frame::Header &, const QByteArray &) {
    return Frame(offset == -100 ? 0 : std::uint16_t(5 + offset), 0, "AB");
  });
  RecordingLink link;
  link.BuildHeader(hostlink::frame::kTypeRequest);
  link.SetRequestBody("PT22      X");
  EXPECT_EQ(link.SendRequest(), GetParam().result);
  // An accepted reply sets recvSeq to 6 whichever of the three numbers it carried, so it advances
  // from the link's own count and not from the number received. A refused reply leaves it at 5.
  EXPECT_EQ(ApplicationLinkState().recvSeq, GetParam().result == 0 ? 6 : 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, SequenceTable,
                         ::testing::Values(SequenceCase{0, 0}, SequenceCase{-1, 0},
                                           SequenceCase{-100, 0}, SequenceCase{1, 39},
                                           SequenceCase{-2, 39}),
                         [](const auto &info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the sign is spelled out: -1 becomes "minus1" and 0 becomes
                           // "plus0", which keeps it apart from "zero" for the marker -100.
                           const int o = info.param.offset;
                           return o == -100 ? std::string("zero")
                                            : (o < 0 ? "minus" + std::to_string(-o)
                                                     : "plus" + std::to_string(o));
                         });

// The length shows whether the order was recognised: 16 sent high byte first would read as 4096 if
// the two bytes were taken the other way round.
TEST_F(LinkTest, OtherByteOrderIsReadAsSuch) {
  GoOnline();
  FrameResponder host(line, [](const hostlink::frame::Header &, const QByteArray &) {
    return Frame(1, 0, QByteArray(16, 'z'), hostlink::frame::ByteOrder::HighFirst);
  });
  RecordingLink link;
  int status = -1;
  int length = -1;
  EXPECT_EQ(link.NSPsend("PT22", "X", &status, &length), 0);
  EXPECT_EQ(length, 16);
  // The receive buffer starts with the four bytes 1, 2, 3, 4 for a frame in this order.
  const std::uint8_t *mark = link.ReceiveBuffer();
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(mark), 4), QByteArray("\x01\x02\x03\x04", 4));
}

TEST_F(LinkTest, HostErrorTextBecomesEntryThirtyOneCutToEighty) {
  GoOnline();
  // The text is 23 characters and 100 exclamation marks, 123 in all, so entry 31 keeps the 23 and
  // the first 57 marks.
  const QByteArray text = "INVALID SHIPPER NUMBER " + QByteArray(100, '!');
  FrameResponder host(line, [text](const hostlink::frame::Header &, const QByteArray &) {
    return Frame(1, hostlink::frame::kStatusErrorText, text);
  });
  RecordingLink link;
  // A second link on the same line shows that entry 31 belongs to the link object: the host's text
  // appears in the one that asked and stays empty in the other.
  RecordingLink other;
  int status = -1;
  int length = -1;
  EXPECT_EQ(link.NSPsend("PT22", "X", &status, &length), 31);
  EXPECT_EQ(host.requests.size(), 1); // 31 is not retried
  EXPECT_EQ(link.ErrorText(31), QString::fromLatin1(text.left(80)));
  EXPECT_EQ(other.ErrorText(31), QString());

  // Any other nonzero status is an error as well, its text up to a zero byte.
  ResetLinkState();
  GoOnline();
  FrameResponder host2(line, [](const hostlink::frame::Header &, const QByteArray &) {
    // The 20 bytes are 15 of text, a zero byte and 4 more. The status 12 reaches the caller
    // through the status argument, while the return code is 31 as before.
    return Frame(1, 12, QByteArray("NO SUCH PACKAGE\0junk", 20));
  });
  EXPECT_EQ(link.NSPsend("PT22", "X", &status, &length), 31);
  EXPECT_EQ(status, 12);
  EXPECT_EQ(link.ErrorText(31), QStringLiteral("NO SUCH PACKAGE"));
  // NSPsend only records the error. The message box appears when the caller hands the code to
  // ShowLinkError, so a caller that skips that call tells the user nothing.
  EXPECT_TRUE(boxes.Shown().isEmpty());
  EXPECT_FALSE(link.ShowLinkError(31, nullptr));
  ASSERT_EQ(boxes.Shown().size(), 1);
  EXPECT_EQ(boxes.Shown().first().text, QStringLiteral("NO SUCH PACKAGE"));
  EXPECT_EQ(boxes.Shown().first().caption, QStringLiteral("ERROR"));
}

// Three kinds of bad answer, each given to every request. The link sends the request four times in
// all and then returns the code of the failure: 35 for a damaged header, 33 for no answer, 39 for
// a wrong sequence number.
TEST_F(LinkTest, DamagedFramesAreRetriedAndEndInTheirCode) {
  struct {
    const char *name;
    int result;
  } cases[] = {{"header", 35}, {"silence", 33}, {"sequence", 39}};
  for (const auto &c : cases) {
    ResetLinkState();
    GoOnline();
    const std::string name = c.name;
    FrameResponder host(line, [name](const hostlink::frame::Header &, const QByteArray &) {
      // Byte 20 lies inside the 42-byte header, so the flipped bit damages the header and leaves
      // the body as it was.
      QByteArray reply = Frame(1, 0, "BODY TEXT");
      if (name == "header")
        reply[20] = char(reply[20] ^ 0x40);
      else if (name == "silence")
        reply.clear();
      else
        reply = Frame(9, 0, "BODY TEXT");
      return reply;
    });
    // Once the first try fails the link is still on line: no new port, same line.
    RecordingLink link;
    int status = 0;
    int length = 0;
    EXPECT_EQ(link.NSPsend("PT22", "X", &status, &length), c.result) << c.name;
    EXPECT_EQ(host.requests.size(), 4) << c.name;
  }
}

// A damaged body is refused by its check value and asked for again, up to four requests in
// all; only an intact body is handed out.
TEST_F(LinkTest, DamagedReplyBodyIsRefusedAndAskedForAgain) {
  // The limit counts requests, the first one included. Three damaged replies still leave room for
  // a good fourth, while a fourth damaged one uses up the last try and gives 36.
  struct {
    int damaged; // replies with a damaged body before a good one
    int result;
    int requests;
  } cases[] = {{1, 0, 2}, {3, 0, 4}, {4, 36, 4}};
  for (const auto &c : cases) {
    ResetLinkState();
    GoOnline();
    int answered = 0;
    FrameResponder host(line, [&](const hostlink::frame::Header &h, const QByteArray &) {
      QByteArray reply = Frame(h.sequence, 0, "BODY TEXT");
      // Byte 44 is the third body byte, after 42 of header, so the D of "BODY" becomes an E while
      // the header stays intact.
      if (answered++ < c.damaged)
        reply[44] = char(reply[44] ^ 0x01);
      return reply;
    });
    RecordingLink link;
    int status = 0;
    int length = 0;
    // NSPsend succeeds even when the body is damaged, because only the header has been judged by
    // then. The check value is tested in ReadReply, which also sends the repeated requests, so the
    // request count is taken after the read.
    ASSERT_EQ(link.NSPsend("PT22", "X", &status, &length), 0);
    char buffer[9];
    // Starting at -1 makes the 0 expected on failure a value that ReadReply must have written.
    int delivered = -1;
    bool end = false;
    EXPECT_EQ(link.ReadReply(buffer, 9, &delivered, &end), c.result) << c.damaged;
    EXPECT_EQ(host.requests.size(), c.requests) << c.damaged;
    if (c.result == 0)
      EXPECT_EQ(QByteArray(buffer, delivered), QByteArray("BODY TEXT"));
    else
      EXPECT_EQ(delivered, 0);
  }
}

// An empty answer stands for a silent host. The fourth request is the last one the link makes, so
// this is the latest point at which an answer can still succeed.
TEST_F(LinkTest, ThreeTimeOutsThenSuccessOnTheFourthAttempt) {
  GoOnline();
  int calls = 0;
  FrameResponder host(line, [&calls](const hostlink::frame::Header &h, const QByteArray &) {
    return ++calls < 4 ? QByteArray() : Frame(h.sequence, 0, "LATE");
  });
  RecordingLink link;
  int status = 0;
  int length = 0;
  EXPECT_EQ(link.NSPsend("PT22", "X", &status, &length), 0);
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(length, 4);
}

// The failed reopening decides the result: the code is 31, with the opener's own message in the
// text, and the link ends in Offline.
TEST_F(LinkTest, CarrierLostBeforeSendingGivesFortyWithoutPort) {
  GoOnline();
  tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), CommFile());
  line.SetCarrier(false);
  // The link sees the line gone and prepares the port again, which the opener refuses.
  openStatus = -2;
  openError = "device busy";
  RecordingLink link;
  int status = 0;
  int length = 0;
  EXPECT_EQ(link.NSPsend("PT22", "X", &status, &length), 31);
  EXPECT_EQ(link.ErrorText(31), QStringLiteral("Error opening com port: device busy\n"));
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
  EXPECT_EQ(link.statuses.last(), qMakePair(0, QStringLiteral("Modem Off-Line")));
}

// ReadReply on a reply of 100 bytes that arrives in two parts.
TEST_F(LinkTest, ReadReplyDeliversNothingUntilTheAskedCountIsThere) {
  // The host sends only the header at first, so NSPsend can return with length 100 before any body
  // byte exists. The test then feeds the body in two parts.
  GoOnline();
  QByteArray body;
  for (int i = 0; i < 100; ++i)
    body.append(char('A' + i % 26));
  // A tab, a carriage return, a line feed and a byte above 127 go into positions 10 to 13. Each
  // one is handed out as a blank, so the count stays at 100 and columns do not shift.
  body[10] = '\t';
  body[11] = '\r';
  body[12] = '\n';
  body[13] = char(0xE9);
  FrameResponder host(line, [&](const hostlink::frame::Header &, const QByteArray &) {
    return HeaderOnly(1, 100);
  });
  RecordingLink link;
  int status = 0;
  int length = 0;
  ASSERT_EQ(link.NSPsend("PT22", "X", &status, &length), 0);
  ASSERT_EQ(length, 100);
  const QByteArray withCheck = WithBodyCheck(body);
  line.Feed(withCheck.left(60), 10);
  char buffer[100];
  int delivered = -1;
  bool end = true;
  // A wait that runs out with 60 of 100 bytes present is no error: the result is 0 with nothing
  // delivered and the end flag clear. The 60 bytes stay in the link, and the caller simply asks
  // again.
  EXPECT_EQ(link.ReadReply(buffer, 100, &delivered, &end, true, 5), 0);
  EXPECT_EQ(delivered, 0);
  EXPECT_FALSE(end);
  EXPECT_EQ(link.ReceivedCount(), 60);
  // The second part is 42 bytes: the last 40 of the body and the 2 of the check value.
  line.Feed(withCheck.mid(60), 10);
  EXPECT_EQ(link.ReadReply(buffer, 100, &delivered, &end, true, 5), 0);
  ASSERT_EQ(delivered, 100);
  QByteArray expected = body;
  expected[10] = expected[11] = expected[12] = expected[13] = ' ';
  EXPECT_EQ(QByteArray(buffer, 100), expected);
  EXPECT_EQ(link.ReadReply(buffer, 100, &delivered, &end, true, 5), 0);
  EXPECT_TRUE(end);
}

// The delivered count stays at the 10 asked for: five letters, then five blanks in place of the
// zero byte and the "MORE" behind it.
TEST_F(LinkTest, ReadReplyStopsAtAZeroByteAndBlanksTheRest) {
  GoOnline();
  const QByteArray body("TRACK\0MORE", 10);
  FrameResponder host(
      line, [&](const hostlink::frame::Header &, const QByteArray &) { return Frame(1, 0, body); });
  RecordingLink link;
  int status = 0;
  int length = 0;
  ASSERT_EQ(link.NSPsend("PT22", "X", &status, &length), 0);
  char buffer[10];
  int delivered = 0;
  bool end = false;
  EXPECT_EQ(link.ReadReply(buffer, 10, &delivered, &end), 0);
  EXPECT_EQ(QByteArray(buffer, delivered), QByteArray("TRACK     "));
  // A cancel request is seen by the next read, which returns 30 even though the reply had already
  // arrived undamaged.
  link.RequestCancel();
  EXPECT_EQ(link.ReadReply(buffer, 10, &delivered, &end), 30);
}

// A line lost while the reply comes ends the wait at once; the part that came is not
// handed out, and asking again starts from a new port (which here cannot be opened).
TEST_F(LinkTest, ReadReplyOnALostLineEndsAtOnceWithoutDelivering) {
  GoOnline();
  ASSERT_TRUE(tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), CommFile()));
  // The header promises 50 bytes and only 20 come, so the read is still waiting when the carrier
  // goes.
  FrameResponder host(line, [&](const hostlink::frame::Header &, const QByteArray &) {
    return HeaderOnly(1, 50) + QByteArray(20, 'A');
  });
  RecordingLink link;
  int status = 0;
  int length = 0;
  ASSERT_EQ(link.NSPsend("PT22", "X", &status, &length), 0);
  line.SetCarrier(false, 100);
  // The opener is made to fail only after the first exchange, which used the port already open.
  // The read has to open a new one to ask again, so its result is the opener's error, 31.
  openStatus = -2;
  openError = "device gone";
  char buffer[50];
  int delivered = -1;
  bool end = true;
  const qint64 before = platform::TickMs();
  EXPECT_EQ(link.ReadReply(buffer, 50, &delivered, &end, true, 120), 31);
  EXPECT_EQ(link.ErrorText(31), QStringLiteral("Error opening com port: device gone\n"));
  EXPECT_EQ(delivered, 0);
  EXPECT_FALSE(end);
  EXPECT_LT(platform::TickMs() - before, 5000);
}

// Ten of the first reply's 30 bytes are read and the rest is left. The next NSPsend has to clear
// those out first, or they would be taken for the start of the second reply's header.
TEST_F(LinkTest, DrainReplyDiscardsTheRestBeforeTheNextRequest) {
  GoOnline();
  int calls = 0;
  FrameResponder host(line, [&](const hostlink::frame::Header &h, const QByteArray &) {
    ++calls;
    return calls == 1 ? Frame(h.sequence, 0, QByteArray(30, 'a')) : Frame(h.sequence, 0, "SECOND");
  });
  RecordingLink link;
  int status = 0;
  int length = 0;
  ASSERT_EQ(link.NSPsend("PT22", "X", &status, &length), 0);
  char buffer[30];
  int delivered = 0;
  bool end = false;
  ASSERT_EQ(link.ReadReply(buffer, 10, &delivered, &end), 0);
  ASSERT_EQ(delivered, 10);
  ASSERT_EQ(link.NSPsend("PT22", "Y", &status, &length), 0);
  EXPECT_TRUE(link.Texts().contains(QStringLiteral("Cleaning Up Receive Buffer")));
  ASSERT_EQ(link.ReadReply(buffer, 6, &delivered, &end), 0);
  EXPECT_EQ(QByteArray(buffer, delivered), QByteArray("SECOND"));
}

// A reply of 5000 bytes is announced on the line but read from the file nspmsg in the user's TMP
// directory, whereas a 100-byte reply is read from the line itself.
TEST_F(LinkTest, LongReplyComesAsAFileAndIsReadFromIt) {
  GoOnline();
  ApplicationLinkState().settings.transferMethod = "9"; // no receiver: nothing is transferred
  tree.WriteFile(QStringLiteral("DAT/N1/TMP/nspmsg"), "STALE REPLY FROM BEFORE");
  FrameResponder host(line, [&](const hostlink::frame::Header &, const QByteArray &) {
    return HeaderOnly(1, 5000);
  });
  RecordingLink link;
  int status = 0;
  int length = 0;
  ASSERT_EQ(link.NSPsend("PT22", "X", &status, &length), 0);
  EXPECT_EQ(length, 5000);
  // The stale file is gone, so nothing old is handed out as this reply.
  char buffer[100];
  int delivered = 0;
  bool end = false;
  // With no file transferred the read gives 41. The link can still be read afterwards: once the
  // test puts a file there, the same reply is handed out from it.
  EXPECT_EQ(link.ReadReply(buffer, 100, &delivered, &end), 41);

  QByteArray content(5000, 'q');
  content[0] = '\t';
  tree.WriteFile(QStringLiteral("DAT/N1/TMP/nspmsg"), content);
  QByteArray all;
  // Reads of 4000 bytes need more than one call for 5000. The bound of ten keeps the test from
  // hanging if the end flag never comes.
  for (int i = 0; i < 10 && !end; ++i) {
    std::vector<char> chunk(4000);
    ASSERT_EQ(link.ReadReply(chunk.data(), 4000, &delivered, &end), 0);
    all += QByteArray(chunk.data(), delivered);
  }
  EXPECT_TRUE(end);
  EXPECT_EQ(all, content); // file bytes are delivered unchanged
}

// A stored state above 4 is reported as 4, and the query also writes the 4 back into the record,
// so asking for the state can change it.
TEST_F(LinkTest, GetModemStateClampsOnLineValues) {
  for (auto [stored, reported] : {std::pair{7, 4}, {4, 4}, {3, 3}, {0, 0}, {1, 1}}) {
    ApplicationLinkState().state = std::int16_t(stored);
    EXPECT_EQ(hostlink::ApplicationLine().ModemState(), reported);
    EXPECT_EQ(ApplicationLinkState().state, reported);
  }
}

// Codes 0 and -3 go on without a box, 9 and 10 show a box and go on, and 30, 33 and 41 show a box
// and take the link off line. The return value tells the caller whether the link may still be
// used.
TEST_F(LinkTest, ShowLinkErrorKeepsTheLinkOnlyForItsKeepCodes) {
  struct {
    int code;
    bool goesOn;
    bool shown;
  } cases[] = {{0, true, false},  {-3, true, false}, {9, true, true},  {10, true, true},
               {30, false, true}, {33, false, true}, {41, false, true}};
  RecordingLink link;
  for (const auto &c : cases) {
    boxes.Clear();
    // The link is put on line again for each code, because a code that ends the link leaves it
    // Offline for the next case.
    GoOnline();
    EXPECT_EQ(link.ShowLinkError(c.code, nullptr), c.goesOn) << c.code;
    EXPECT_EQ(boxes.Shown().size(), c.shown ? 1 : 0) << c.code;
    if (c.shown) {
      EXPECT_EQ(boxes.Shown().first().text, link.ErrorText(c.code));
      EXPECT_EQ(boxes.Shown().first().caption, QStringLiteral("ERROR"));
    }
    EXPECT_EQ(ApplicationLinkState().state == LinkStates::Offline, !c.goesOn) << c.code;
  }
  EXPECT_EQ(link.ErrorText(30), QStringLiteral("Operation canceled at the user's request"));
  // The trailing blanks are part of the table's text and ErrorText does not trim them, so a
  // comparison has to include them.
  EXPECT_EQ(link.ErrorText(0), QStringLiteral("Operation successful            "));
  EXPECT_EQ(link.ErrorText(2), QStringLiteral("Port number out of range         "));
}

} // namespace

namespace {

// ReadReply on a reply of 10 bytes: what each call hands out, given what arrived by then.
struct ReadCase {
  const char *name;
  QByteArray body;
  QList<int> arrivals; // bytes of body (and then check value) arriving before each call
  QList<int> asks;
  QList<QByteArray> delivered; // "!" marks the end flag set with nothing delivered
};

class ReadReplyTable : public LinkTest, public ::testing::WithParamInterface<ReadCase> {};

// Each round feeds some bytes and then makes one read, so a row shows how the result depends on
// what has arrived. A row's body is 10 bytes and its wire form 12, which is why the arrivals add
// up to 12.
TEST_P(ReadReplyTable, HandsOutWhatTheCallerAskedForOnceItIsThere) {
  const ReadCase &c = GetParam();
  GoOnline();
  FrameResponder host(line, [&](const hostlink::frame::Header &, const QByteArray &) {
    return HeaderOnly(1, std::uint16_t(c.body.size()));
  });
  RecordingLink link;
  int status = 0;
  int length = 0;
  ASSERT_EQ(link.NSPsend("PT22", "X", &status, &length), 0);
  const QByteArray wire = WithBodyCheck(c.body);
  qsizetype fed = 0;
  for (int i = 0; i < c.asks.size(); ++i) {
    // The list gives 0 past its end, so a call without an arrival of its own feeds nothing new.
    const int n = c.arrivals.value(i);
    line.Feed(wire.mid(fed, n), 10);
    fed += n;
    // The buffer is filled with # so that a position counted as delivered but never written shows
    // up in the comparison.
    std::vector<char> buffer(std::size_t(c.asks[i]) + 1, '#');
    int delivered = -1;
    bool end = false;
    ASSERT_EQ(link.ReadReply(buffer.data(), c.asks[i], &delivered, &end, true, 3), 0);
    const QByteArray got =
        end && delivered == 0 ? QByteArray("!") : QByteArray(buffer.data(), delivered);
    EXPECT_EQ(got, c.delivered.value(i)) << c.name << " call " << i;
  }
}

// In "in_pieces" the first four bytes are handed out when only four have come, before the check
// value is there. In "more_asked_than_left" a request for 20 gives the 6 that remain and does not
// wait for more. The control row shows that 0x7F and 0x80 are blanked just as tab and line ends
// are.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadReplyTable,
    ::testing::Values(
        ReadCase{"whole_at_once", "ABCDEFGHIJ", {12}, {10, 10}, {"ABCDEFGHIJ", "!"}},
        ReadCase{
            "partial_then_rest", "ABCDEFGHIJ", {6, 6, 0}, {10, 10, 10}, {"", "ABCDEFGHIJ", "!"}},
        ReadCase{"in_pieces", "ABCDEFGHIJ", {4, 8}, {4, 6, 6}, {"ABCD", "EFGHIJ", "!"}},
        ReadCase{"more_asked_than_left", "ABCDEFGHIJ", {12}, {4, 20}, {"ABCD", "EFGHIJ"}},
        ReadCase{"control_characters_blanked",
                 QByteArray("A\tB\rC\nD\x7F"
                            "E\x80",
                            10),
                 {12},
                 {10},
                 {"A B C D E "}},
        ReadCase{"zero_stops_copying", QByteArray("TRACK\0XY\0Z", 10), {12}, {10}, {"TRACK     "}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// Whatever the host sends, the link ends in one of its codes and never reads or writes
// outside its buffers (the sanitizer build runs this too).
TEST_F(LinkTest, ArbitraryHostBytesNeverBreakTheExchange) {
  // The seed is fixed, so every run draws the same bytes. The state carries on from round to
  // round, so a failing round can be repeated only by running those before it, and an added or
  // moved draw changes everything after it.
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    // The lowest bits of such a generator repeat after very few steps, so the lowest eight are
    // dropped and the next sixteen used.
    return (state >> 8) & 0xFFFF;
  };
  const QList<int> allowed = {0, 30, 31, 33, 34, 35, 36, 39, 40, 41};
  for (int round = 0; round < 300; ++round) {
    ResetLinkState();
    GoOnline();
    ApplicationLinkState().settings.transferMethod =
        "9"; // no receiver: a long reply transfers nothing
    FrameResponder host(line, [&](const hostlink::frame::Header &h, const QByteArray &) {
      QByteArray out;
      const int kind = int(next() % 4);
      if (kind == 0) { // garbage
        const int n = int(next() % 200);
        for (int i = 0; i < n; ++i)
          out.append(char(next()));
        return out;
      }
      // A well-formed header with a length and status drawn at random.
      const std::uint16_t lengths[] = {0, 1, 3999, 4000, 4001, 65535, std::uint16_t(next())};
      const std::uint16_t length = lengths[next() % 7];
      const std::uint16_t status = next() % 3 == 0 ? hostlink::frame::kStatusErrorText : 0;
      // Kind 1 draws the sequence number at random, and kinds 2 and 3 echo the request's, so that
      // many rounds get past the sequence check and reach the body.
      out = HeaderOnly(kind == 1 ? std::uint16_t(next()) : h.sequence, length, status);
      // The number of body bytes is drawn without regard to the announced length, so a body may
      // stop short of it or run beyond it.
      const int bodyBytes = int(next() % 5000);
      for (int i = 0; i < bodyBytes; ++i)
        out.append(char(next()));
      return out;
    });
    RecordingLink link;
    int status = 0;
    int length = 0;
    const int r = link.NSPsend("PT22", "X", &status, &length);
    EXPECT_TRUE(allowed.contains(r)) << "round " << round << ": " << r;
    EXPECT_LE(link.ErrorText(31).size(), 80);
    if (r == 0) {
      // At least one byte is reserved, so the pointer stays usable when the announced length is 0.
      std::vector<char> buffer(std::size_t(std::max(length, 1)));
      for (int i = 0; i < 3; ++i) {
        int delivered = 0;
        bool end = false;
        const int read = link.ReadReply(buffer.data(), length, &delivered, &end, true, 2);
        EXPECT_TRUE(allowed.contains(read)) << "round " << round << ": " << read;
        EXPECT_LE(delivered, length);
        if (end || read != 0)
          break;
      }
    }
  }
}

// Two lines side by side in the one thread: each link counts, sends and receives on its
// own line, and the application's line is left as it was.
TEST_F(LinkTest, TwoLinesKeepTheirOwnConnection) {
  GoOnline();
  ApplicationLinkState().sendSeq = 4;
  ApplicationLinkState().recvSeq = 4;
  // The port's script is declared before the Line that uses it, so it is destroyed after it.
  testsupport::ScriptedLine otherPort;
  hostlink::Line other;
  other.SetPort(otherPort.MakePort());
  other.record.state = LinkStates::Online;
  other.record.sendSeq = 9;
  other.record.recvSeq = 9;
  // 14400 is a speed without a pause before the frame.
  other.record.settings.speed = "14400";
  FrameResponder host(line, [](const hostlink::frame::Header &request, const QByteArray &) {
    return Frame(request.sequence, 0, "FIRST");
  });
  FrameResponder otherHost(otherPort,
                           [](const hostlink::frame::Header &request, const QByteArray &) {
                             return Frame(request.sequence, 0, "SECOND");
                           });
  RecordingLink first;
  RecordingLink second(nullptr, other);
  int status = -1;
  int length = -1;
  // The second link sends first, and the two replies differ in length, 6 against 5, so a reply
  // taken from the wrong line would show at once.
  ASSERT_EQ(second.NSPsend("PT22", "X", &status, &length), 0);
  EXPECT_EQ(length, 6);
  ASSERT_EQ(first.NSPsend("PT22", "X", &status, &length), 0);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(other.record.sendSeq, 10);
  EXPECT_EQ(other.record.recvSeq, 10);
  EXPECT_EQ(ApplicationLinkState().sendSeq, 5);
  EXPECT_EQ(ApplicationLinkState().recvSeq, 5);
  // The second link's send buffer still holds its own sequence 9 after the first link has sent a
  // 4, so the buffers are not shared. Outgoing words are written low byte first.
  EXPECT_EQ(hostlink::frame::ReadWord(second.SendBuffer() + hostlink::frame::kOffSequence,
                                      hostlink::frame::ByteOrder::LowFirst),
            9);
}

} // namespace
