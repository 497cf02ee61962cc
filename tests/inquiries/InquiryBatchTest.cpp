// The batch on a scripted line that is already on line: records sent, replies stored,
// failures, and what the RESPONSE window is handed.
#include "inquiries/ui/InquiryBatch.h"
#include "platform/Desktop.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/HelpWindow.h"
#include "profile/ProfileStore.h"
#include "tests/inquiries/HostSimInstallation.h"
#include "tests/link/LinkFixture.h"
#include "tests/support/FileSizeLimit.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

namespace {

using inquirytest::Poller;

// One display row of a tracking reply.
QByteArray Row(const QByteArray &text) {
  // Row("FIRST") is a blank, FIRST and 74 more blanks, 80 bytes in all. leftJustified does not cut
  // a longer text.
  return " " + text.leftJustified(79, ' ');
}

// Runs a batch against a scripted line, with AnswerWith playing the host and a Poller playing the
// user. Run returns only after the RESPONSE window has closed, so whatever closes that window must
// be in place before Run is called.
class InquiryBatchTest : public LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    profile::UserProfile user{profile::UserProfile::NoLoad{}};
    // The id decides the directory: the replies of N1 are read back from DAT/N1/TMP.
    user.SetUserId(QStringLiteral("N1"));
    user.SetShipperNumber(QStringLiteral("123456"));
    ASSERT_TRUE(user.Save());
    previousDesktop_ = platform::SetDesktopServices({{}, [this] { ++beeps_; }, {}});
    owner_.setObjectName("owner");
    cancel_ = new QPushButton("Cancel", &owner_);
    cancel_->setObjectName("c2");
  }
  void TearDown() override {
    // The beep callback captures this fixture, so it is taken out before the rest is torn down.
    platform::SetDesktopServices(previousDesktop_);
    LinkTest::TearDown();
  }

  // Answers each request with the next of replies (status, body), in order.
  void AnswerWith(QList<QPair<int, QByteArray>> replies) {
    // The handler keeps its own copy of replies, since it runs long after this call has returned.
    // The number of bodies recorded so far picks the reply, so a test that calls this again must
    // clear requestBodies_ first.
    host_ = std::make_unique<FrameResponder>(
        line, [this, replies](const hostlink::frame::Header &, const QByteArray &body) {
          requestBodies_ << body;
          // The hook runs before the reply is built, so it sees the batch still waiting for this
          // request. Requests count from 1.
          if (onRequest_)
            onRequest_(static_cast<int>(requestBodies_.size()));
          const int i = static_cast<int>(requestBodies_.size()) - 1;
          // A request beyond the list gets an empty array instead of a frame, but its body is
          // still recorded.
          if (i >= replies.size())
            return QByteArray();
          return Frame(static_cast<std::uint16_t>(i + 1), replies[i].first, replies[i].second);
        });
  }

  // Closes the RESPONSE window with OK once the batch is complete, noting what it showed.
  std::unique_ptr<Poller> CloseWhenComplete(InquiryBatch &batch) {
    // The caller must hold the returned Poller until Run is over, because destroying it stops the
    // polling. The batch is captured by reference and has to outlive it.
    return std::make_unique<Poller>([this, &batch] {
      CResponseDlg *response = batch.ResponseWindow();
      if (response == nullptr || response->Total() == 0 ||
          platform::ui::ControlText(response, 950) != "Inquiries Completed")
        return false;
      // Everything is read before the click, since OK closes the window.
      shownCounter_ = platform::ui::ControlText(response, 960);
      ownerCancelEnabled_ = cancel_->isEnabled();
      shownLines_ = response->Lines();
      platform::ui::ControlAs<QPushButton>(response, 2)->click();
      return true;
    });
  }

  QByteArray ResponseFile() const { return tree.ReadFile("DAT/N1/TMP/PTSRESP.TXT"); }

  QWidget owner_;
  QPushButton *cancel_ = nullptr;
  std::unique_ptr<FrameResponder> host_;
  std::function<void(int request)> onRequest_;
  QList<QByteArray> requestBodies_;
  platform::DesktopServices previousDesktop_;
  int beeps_ = 0;
  QString shownCounter_;
  QStringList shownLines_;
  bool ownerCancelEnabled_ = true;
};

// Follows three replies from request to file and window. Each stored record is the number, CR LF,
// the reply and a closing bar, so a bar inside a reply has to be replaced by a blank or it would
// look like the end of the record.
TEST_F(InquiryBatchTest, StoresEveryReplyAndWaitsForTheWindowToClose) {
  GoOnline();
  const QByteArray row1 = " FIRST PACKAGE DELIVERED" + QByteArray(55, ' ');
  const QByteArray row2 = " SECOND | WITH A BAR" + QByteArray(59, ' ');
  AnswerWith({{0, row1}, {0, row2}, {0, "X"}});
  InquiryBatch batch(&owner_);
  batch.SetNumber(0, "a1234567895");
  batch.SetNumber(1, "XY123456AB76543219");
  batch.SetNumber(2, "1Z999AA10123456784");
  // Slot 3 is never set and slot 4 is empty, yet the counters still say 3.
  batch.SetNumber(4, ""); // gaps after the last number change nothing
  auto closer = CloseWhenComplete(batch);
  QStringList countersSeen;
  bool shownBeforeSecond = false;
  onRequest_ = [&](int request) {
    CResponseDlg *response = batch.ResponseWindow();
    // By the second request the first reply must already be on screen: the window does not wait
    // for the whole batch.
    if (request == 2)
      shownBeforeSecond = response != nullptr && response->isVisible();
    if (response != nullptr)
      countersSeen << platform::ui::ControlText(response, 960);
  };

  EXPECT_EQ(batch.Run(kTrackingInquiry, 0, ""), 1);

  EXPECT_TRUE(shownBeforeSecond);
  // The counter is still empty during the first request and moves on before each later one is
  // answered.
  EXPECT_EQ(countersSeen, (QStringList{"", "Sending 2 of 3", "Sending 3 of 3"}));
  EXPECT_EQ(ResponseFile(), "A1234567895\r\n" + row1 + "|XY123456AB76543219\r\n" +
                                " SECOND   WITH A BAR" + QByteArray(59, ' ') +
                                "|1Z999AA10123456784\r\nX|");
  ASSERT_EQ(requestBodies_.size(), 3);
  // The body is the code padded to ten bytes, then the record. In the record 06 counts 123456, 00
  // stands for the empty shipper number passed to Run, and 11 counts A1234567895, which 29 blanks
  // fill up to 40.
  EXPECT_EQ(requestBodies_[0],
            "PT22      PT2206123456    00          T11A1234567895" + QByteArray(29, ' '));
  EXPECT_EQ(batch.Number(0), "A1234567895"); // upper-cased in its slot as sent
  EXPECT_EQ(batch.LastFinishedTotal(), 3);
  EXPECT_EQ(shownCounter_, "Current : 1  Total : 3");
  // The window opens on the first reply, and its leading blank is not part of the displayed line.
  EXPECT_EQ(shownLines_, QStringList{row1.mid(1)});
  EXPECT_FALSE(ownerCancelEnabled_); // the owner's Cancel rests while the window is up
  EXPECT_EQ(batch.ResponseWindow(), nullptr);
  EXPECT_EQ(InquiryBatch::RunningCount(), 0);
  EXPECT_TRUE(boxes.Shown().isEmpty());
  EXPECT_EQ(ApplicationLinkState().state,
            LinkStates::Online); // the line stays up for the next inquiry
}

// Checks the exact bytes for the other inquiry types. The shipper number given to Run is
// upper-cased, as is the reference: abc123 becomes 06ABC123 and 3sref becomes R053SREF with 35
// blanks up to 40. The shipment record has one more character after its 40-byte field, and the
// control record carries no shipper number.
TEST_F(InquiryBatchTest, SendsTheRecordOfEachInquiryType) {
  const struct {
    qint16 type;
    qint16 subType;
    QByteArray shipper;
    QByteArray number;
    QByteArray body;
  } cases[] = {
      {kControlInquiry, 0, "", "12345", "DC31      DC3112345055025    "},
      {kReferenceInquiry, 0, "abc123", "3sref",
       "PT22      PT2206123456    06ABC123    R053SREF" + QByteArray(35, ' ')},
      {kShipmentInquiry, kShipmentByPickupRecord, "654321", "00011234",
       "PT37      PT3706123456    06654321    P0800011234" + QByteArray(32, ' ') + "3"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.body.constData());
    // Each round starts on a fresh link.
    ResetLinkState();
    GoOnline();
    // AnswerWith picks replies by this count, so a body left from the last round would skip the
    // only reply.
    requestBodies_.clear();
    AnswerWith({{0, "REPLY"}});
    InquiryBatch batch(&owner_);
    batch.SetNumber(0, c.number);
    auto closer = CloseWhenComplete(batch);
    EXPECT_EQ(batch.Run(c.type, c.subType, c.shipper), 1);
    ASSERT_EQ(requestBodies_.size(), 1);
    EXPECT_EQ(requestBodies_[0], c.body);
  }
}

// A batch that stops part-way keeps the replies already shown: the window stays with them
// and pages as after a batch that ended; the box names the number that failed. When the
// very first inquiry fails there is nothing to show and the batch ends at once.
TEST_F(InquiryBatchTest, AFailureKeepsTheRepliesShownAndNamesTheNumber) {
  const struct {
    const char *name;
    int failAt; // request that gets the host error
    QStringList expectPages;
  } cases[] = {
      {"third of three", 3, {"FIRST", "SECOND"}},
      {"only one shown", 2, {"FIRST"}},
      {"the first", 1, {}},
  };
  const QByteArray numbers[] = {"A1234567895", "XY123456AB76543219", "1Z999AA10123456784"};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ResetLinkState();
    GoOnline();
    boxes.Clear();
    requestBodies_.clear();
    // Empties the file so that replies of the previous round cannot be taken for this one's.
    tree.WriteFile("DAT/N1/TMP/PTSRESP.TXT", "");
    QList<QPair<int, QByteArray>> replies = {
        {0, Row("FIRST")}, {0, Row("SECOND")}, {0, Row("THIRD")}};
    // failAt counts requests from 1, the list from 0.
    replies[c.failAt - 1] = {999, "NO SUCH PACKAGE ON FILE"};
    AnswerWith(replies);
    InquiryBatch batch(&owner_);
    for (int i = 0; i < 3; ++i)
      batch.SetNumber(i, numbers[i]);
    QStringList pages;
    QString counter, status;
    bool previousEnabled = true;
    Poller pager([&] {
      CResponseDlg *response = batch.ResponseWindow();
      // Waiting for the box as well means the window is read after the failure, not while replies
      // still arrive. When the first inquiry fails this condition is never met and pages stays
      // empty.
      if (response == nullptr || response->Total() == 0 || !boxes.Shown().size())
        return false;
      // The texts and the state of the Previous button are noted first, because paging changes
      // them.
      counter = platform::ui::ControlText(response, 960);
      status = platform::ui::ControlText(response, 950);
      previousEnabled = platform::ui::Control(response, 980)->isEnabled();
      pages << response->Lines().join("").trimmed();
      auto *next = platform::ui::ControlAs<QPushButton>(response, 970);
      // Next goes disabled on the last page, which ends the loop.
      while (next->isEnabled()) {
        QTest::mouseClick(next, Qt::LeftButton);
        pages << response->Lines().join("").trimmed();
      }
      // Escape closes the window and so lets Run return.
      QTest::keyClick(response, Qt::Key_Escape);
      return true;
    });

    EXPECT_EQ(batch.Run(kTrackingInquiry, 0, ""), 0);

    EXPECT_EQ(requestBodies_.size(), c.failAt);
    EXPECT_EQ(batch.LastFinishedTotal(), c.failAt - 1);
    EXPECT_EQ(pages, c.expectPages);
    if (!c.expectPages.isEmpty()) {
      EXPECT_EQ(counter, QStringLiteral("Current : 1  Total : %1").arg(c.failAt - 1));
      EXPECT_EQ(status, QStringLiteral("Stopped after %1 of 3").arg(c.failAt - 1));
      EXPECT_FALSE(previousEnabled);
    }
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].text,
              "NO SUCH PACKAGE ON FILE\n\nNo reply was stored for " + numbers[c.failAt - 1] + ".");
    EXPECT_EQ(boxes.Shown()[0].caption, "ERROR");
    EXPECT_EQ(batch.ResponseWindow(), nullptr);
    // An error from the host takes the line down, unlike a reply that cannot be saved, which
    // leaves it up.
    EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
    EXPECT_EQ(InquiryBatch::RunningCount(), 0);
  }
}

// A reply that cannot be written (here: the file may not grow, as on a full disk) is
// reported with the reason; the batch stops, the line stays up, and the replies stored
// before stay whole and shown.
TEST_F(InquiryBatchTest, AReplyThatCannotBeSavedStopsTheBatchAndSaysWhy) {
  GoOnline();
  AnswerWith({{0, Row("FIRST")}, {0, Row("SECOND REPLY THAT DOES NOT FIT")}, {0, Row("THIRD")}});
  InquiryBatch batch(&owner_);
  batch.SetNumber(0, "A1234567895");
  batch.SetNumber(1, "XY123456AB76543219");
  batch.SetNumber(2, "1Z999AA10123456784");
  std::unique_ptr<testsupport::FileSizeLimit> full;
  onRequest_ = [&](int request) {
    // By the second request the first record is stored, so the limit allows 10 bytes beyond it.
    // The second record needs 20 for its number and line end alone, so it cannot fit.
    if (request == 2)
      full = std::make_unique<testsupport::FileSizeLimit>(ResponseFile().size() + 10);
  };
  QString shown;
  Poller closer([&] {
    CResponseDlg *response = batch.ResponseWindow();
    if (response == nullptr || response->Total() == 0)
      return false;
    // Lift the limit as soon as there is a window to look at.
    full.reset();
    shown = response->Lines().join("").trimmed();
    QTest::keyClick(response, Qt::Key_Escape);
    return true;
  });

  EXPECT_EQ(batch.Run(kTrackingInquiry, 0, ""), 0);

  // Does nothing if the poller has already lifted the limit, and covers the case where it never
  // got that far.
  full.reset();
  EXPECT_EQ(requestBodies_.size(), 2);
  // Nothing of the second record may remain, not even the part that would have fitted in the 10
  // bytes.
  EXPECT_EQ(ResponseFile(), "A1234567895\r\n" + Row("FIRST") + "|");
  EXPECT_EQ(batch.LastFinishedTotal(), 1);
  EXPECT_EQ(shown, "FIRST");
  ASSERT_EQ(boxes.Shown().size(), 1);
  EXPECT_TRUE(boxes.Shown()[0].text.startsWith("The reply for XY123456AB76543219 could not be "
                                               "saved in "))
      << qPrintable(boxes.Shown()[0].text);
  EXPECT_TRUE(boxes.Shown()[0].text.contains("PTSRESP.TXT"));
  // This is the system's own wording for EFBIG, passed on to the user.
  EXPECT_TRUE(boxes.Shown()[0].text.endsWith(": File too large"))
      << qPrintable(boxes.Shown()[0].text);
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Online);
}

// The modem reset before dialling starts with 8 s of DTR drop: the status says so and the
// wait cursor shows from its start; a Cancel pressed during the pause is handled there,
// and the batch ends without dialling.
TEST_F(InquiryBatchTest, ACancelDuringTheModemResetPauseIsHandledAndEndsTheBatch) {
  // There is no GoOnline here: the batch finds the link down and has to start with the modem.
  ASSERT_TRUE(tree.WriteFile("DAT/N1/log.fil", CommFile()));
  // ATZ would be answered, so only the cancel can keep the batch from dialling.
  line.Respond("ATZ\r", "OK\r\n", 10);
  InquiryBatch batch(&owner_);
  batch.SetNumber(0, "A1234567895");
  qint64 resettingAt = -1;
  bool cursorAtReset = false;
  batch.SetStatusListener([&](const QString &text) {
    // Keeps the time of the first such status only.
    if (text == "Resetting..." && resettingAt < 0)
      resettingAt = platform::TickMs();
  });
  // Time of the first drop of DTR, or -1 if it never dropped.
  const auto dtrOff = [&] {
    for (const auto &change : line.DtrChanges())
      if (!change.second)
        return change.first;
    return qint64(-1);
  };
  const qint64 start = platform::TickMs();
  qint64 cancelledAt = -1;
  // Queued before Run, the call is delivered the first time the batch pumps events, which should
  // be in the pause after DTR drops.
  QMetaObject::invokeMethod(
      &owner_,
      [&] {
        cancelledAt = platform::TickMs();
        cursorAtReset = platform::WaitCursorShown();
        batch.RequestCancel();
      },
      Qt::QueuedConnection);

  EXPECT_EQ(batch.Run(kTrackingInquiry, 0, ""), 0);

  ASSERT_GE(cancelledAt, start);
  // A cancel looked at only after the pause would be at least 8000 ms late.
  EXPECT_LT(cancelledAt - start, 8000); // handled inside the first pause
  ASSERT_GE(resettingAt, 0);
  // The status must come no later than the drop. Since resettingAt is at least 0, a line that
  // never dropped DTR (-1) fails here too.
  EXPECT_LE(resettingAt, dtrOff());
  EXPECT_TRUE(cursorAtReset);
  // ATD is the modem's dial command.
  EXPECT_FALSE(line.Written().contains("ATD"));
  EXPECT_EQ(batch.LastFinishedTotal(), 0);
}

// An empty reply makes the batch ask again, up to four requests in all, with a beep for each. Only
// then does it show a single box and hang up; the fifth reply is there to prove that no further
// request is made.
TEST_F(InquiryBatchTest, FourEmptyRepliesGiveInvalidResponseSizeAndHangUp) {
  GoOnline();
  AnswerWith({{0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, "NEVER ASKED FOR"}});
  InquiryBatch batch(&owner_);
  batch.SetNumber(0, "A1234567895");

  EXPECT_EQ(batch.Run(kTrackingInquiry, 0, ""), 0);

  EXPECT_EQ(requestBodies_.size(), 4);
  EXPECT_EQ(beeps_, 4);
  ASSERT_EQ(boxes.Shown().size(), 1);
  EXPECT_EQ(boxes.Shown()[0].text, "Invalid Response Size");
  EXPECT_EQ(boxes.Shown()[0].caption, "ERROR");
  EXPECT_EQ(boxes.Shown()[0].icon, platform::Icon::None);
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
  EXPECT_EQ(batch.LastFinishedTotal(), 0);
  EXPECT_TRUE(ResponseFile().isEmpty());
}

TEST_F(InquiryBatchTest, AReplyCutShortIsAskedForAgainThenNamedAsMissingAndNothingKept) {
  GoOnline();
  int requests = 0;
  // Plays the host by hand, because the shared responder sends whole frames. The first four bytes
  // tell a request from other writes.
  line.OnWrite([&requests](testsupport::ScriptedLine &l, const QByteArray &written) {
    if (written.startsWith(QByteArray("\x04\x03\x02\x01", 4))) {
      ++requests;
      // The header announces 10 bytes and only the 5 of HALF| follow. The closing bar makes the
      // fragment look like the end of a record, and still it must not be stored.
      l.Feed(HeaderOnly(static_cast<std::uint16_t>(requests), 10) + "HALF|", 20);
    }
  });
  InquiryBatch batch(&owner_);
  batch.SetNumber(0, "A1234567895");
  // Closes the window should the batch complete after all, which would otherwise leave Run
  // waiting.
  auto closer = CloseWhenComplete(batch);

  EXPECT_EQ(batch.Run(kTrackingInquiry, 0, ""), 0);

  // One request and three repeats, yet the user sees just one box.
  EXPECT_EQ(requests, 4);
  ASSERT_EQ(boxes.Shown().size(), 1);
  EXPECT_EQ(boxes.Shown()[0].text,
            "Timeout Waiting For Response\n\nNo reply was stored for A1234567895.");
  EXPECT_TRUE(ResponseFile().isEmpty()) << ResponseFile().constData();
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
}

TEST_F(InquiryBatchTest, CloseRequestsWaitForTheResponseWindow) {
  GoOnline();
  AnswerWith({{0, "REPLY"}});
  owner_.show();
  QWidget other;
  other.setObjectName("other");
  other.show();
  InquiryBatch batch(&owner_);
  batch.SetNumber(0, "A1234567895");
  // closed and visible start out opposite to what is expected, so a poller that never ran cannot
  // pass the test.
  struct Tried {
    bool closed = true;
    bool visible = false;
    int beeps = 0;
  } start, elsewhere;
  bool responseActive = false;
  Poller closer([&] {
    CResponseDlg *response = batch.ResponseWindow();
    if (response == nullptr || platform::ui::ControlText(response, 950) != "Inquiries Completed")
      return false;
    const int before = beeps_;
    // Braces evaluate from left to right, so the close is tried before visibility and beeps are
    // read.
    start = {owner_.close(), owner_.isVisible(), beeps_ - before};
    // Activation goes through the window system's queue: let it arrive.
    responseActive =
        QTest::qWaitFor([response] { return QApplication::activeWindow() == response; }, 2000);
    // Takes off the beep already counted for the owner, leaving those of this attempt.
    elsewhere = {other.close(), other.isVisible(), beeps_ - before - start.beeps};
    platform::ui::ControlAs<QPushButton>(response, 2)->click();
    return true;
  });

  EXPECT_EQ(batch.Run(kTrackingInquiry, 0, ""), 1);

  // The window that started the batch stays and hands the focus back with a beep.
  EXPECT_FALSE(start.closed);
  EXPECT_TRUE(start.visible);
  EXPECT_EQ(start.beeps, 1);
  EXPECT_TRUE(responseActive);
  // Any other window stays too, silently.
  EXPECT_FALSE(elsewhere.closed);
  EXPECT_TRUE(elsewhere.visible);
  EXPECT_EQ(elsewhere.beeps, 0);
  EXPECT_EQ(batch.ResponseWindow(), nullptr); // its own close still ends the wait
  // Once the wait is over windows close as usual.
  EXPECT_TRUE(owner_.close());
  EXPECT_TRUE(other.close());
}

// Help opened while the RESPONSE window waits (F1 there) takes clicks and keys: the wait
// holds back only the window that started the batch.
TEST_F(InquiryBatchTest, HelpStaysUsableWhileTheResponseWindowWaits) {
  // Two small pages are enough: a contents page to go to and a page with an anchor for context
  // 4711.
  ASSERT_TRUE(tree.WriteFile("help/index.html", "<html><body><h1>Contents</h1></body></html>"));
  ASSERT_TRUE(
      tree.WriteFile("help/response.html", "<html><body><a name=\"4711\"></a></body></html>"));
  GoOnline();
  AnswerWith({{0, "REPLY"}});
  owner_.show();
  platform::ui::HelpWindow help(tree.Path("help"));
  InquiryBatch batch(&owner_);
  batch.SetNumber(0, "A1234567895");
  QUrl afterContents;
  bool visibleAfterEscape = true;
  Poller closer([&] {
    CResponseDlg *response = batch.ResponseWindow();
    if (response == nullptr || platform::ui::ControlText(response, 950) != "Inquiries Completed")
      return false;
    // Opens the topic, then uses a click and a key in turn. If the wait swallowed input to the
    // help window, the page would not change to index.html or Escape would leave the window open.
    help.ShowContext(4711);
    QTest::mouseClick(help.findChild<QPushButton *>("helpContents"), Qt::LeftButton);
    afterContents = help.CurrentUrl();
    QTest::keyClick(help.findChild<QTextBrowser *>(), Qt::Key_Escape);
    visibleAfterEscape = help.isVisible();
    platform::ui::ControlAs<QPushButton>(response, 2)->click();
    return true;
  });

  EXPECT_EQ(batch.Run(kTrackingInquiry, 0, ""), 1);

  EXPECT_EQ(afterContents.fileName(), "index.html");
  EXPECT_FALSE(visibleAfterEscape);
  // A refused close of the owner beeps, so silence shows that nothing was turned away here.
  EXPECT_EQ(beeps_, 0);
}

// A number in slot 1 is sent and stored as usual and the batch succeeds, but with slot 0 empty no
// reply text is put on display.
TEST_F(InquiryBatchTest, OnlySlotZeroShowsTheFirstReply) {
  GoOnline();
  AnswerWith({{0, "SECOND SLOT"}});
  InquiryBatch batch(&owner_);
  batch.SetNumber(1, "A1234567895");
  auto closer = CloseWhenComplete(batch);

  EXPECT_EQ(batch.Run(kTrackingInquiry, 0, ""), 1);

  EXPECT_EQ(requestBodies_.size(), 1);
  EXPECT_EQ(ResponseFile(), "A1234567895\r\nSECOND SLOT|");
  EXPECT_TRUE(cancel_->isEnabled()); // the owner's Cancel is left alone
  EXPECT_TRUE(shownLines_.isEmpty());
}

// With no numbers Run succeeds without a request and without a window to close, so no poller is
// needed. The old response file is emptied all the same, so stale replies cannot be taken for new
// ones.
TEST_F(InquiryBatchTest, AllSlotsEmptySendsNothingAndSucceeds) {
  GoOnline();
  AnswerWith({});
  tree.WriteFile("DAT/N1/TMP/PTSRESP.TXT", "OLD\r\nREPLY|");
  InquiryBatch batch(&owner_);
  EXPECT_EQ(batch.Run(kTrackingInquiry, 0, ""), 1);
  EXPECT_TRUE(requestBodies_.isEmpty());
  EXPECT_TRUE(ResponseFile().isEmpty());
  EXPECT_EQ(batch.LastFinishedTotal(), 0);
}

} // namespace
