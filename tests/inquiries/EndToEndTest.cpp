// The main path against qrb-hostsim over RFC 2217 on loopback: numbers typed into the
// dialog, Track pressed, replies stored and shown, the window paged and closed.
#include "hostsim/HostData.h"
#include "inquiries/NumberLines.h"
#include "inquiries/ui/CTrackNumbersDlg.h"
#include "link/Line.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "tests/inquiries/HostSimInstallation.h"
#include "tests/support/PeerPrograms.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using inquirytest::HostSimInstallation;
using inquirytest::Poller;
using platform::ui::ControlAs;
using platform::ui::ControlText;

// What the RESPONSE window showed for one reply.
struct Shown {
  // Counted from 0, unlike the counter text: the second reply has index 1 and reads "Current : 2
  // Total : 3". -1 means not filled in.
  int index = -1;
  QStringList lines;
  bool signature = false;
  QString label;
  QString counter;
};

// Message boxes are scripted and beeps counted, so a test can check after the batch what the user
// would have met. Track blocks until its batch ends, so a test that runs a batch first sets up a
// Poller to work the windows meanwhile.
class EndToEndTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Only the second service is filled in, with a counter; the earlier set is kept so TearDown
    // can put it back.
    previousDesktop_ = platform::SetDesktopServices({{}, [this] { ++beeps_; }, {}});
  }
  void TearDown() override { platform::SetDesktopServices(previousDesktop_); }

  std::unique_ptr<CTrackNumbersDlg> OpenDialog(bool controlNumbers, const QString &text) {
    auto dlg = std::make_unique<CTrackNumbersDlg>(
        controlNumbers ? "Delivery Confirmation" : "Package Tracking", controlNumbers);
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    // Replaces the text of box 990 in one go, with no key events.
    ControlAs<QPlainTextEdit>(dlg.get(), 990)->setPlainText(text);
    return dlg;
  }

  // Builds the entry the response file should hold for one reply: the number, CR LF, the body and
  // a closing '|'. The body is asked of the host data directly, so a test compares what came over
  // the link with its source. For A1234567895 the entry starts "A1234567895\r\n".
  static QByteArray ExpectedEntry(const hostsim::HostData &data, const QByteArray &code,
                                  const QByteArray &record, const QByteArray &number) {
    // Answer() is given the code in a field of ten characters, so "PT22" is followed by six blanks
    // before the record.
    const hostsim::HostAnswer answer =
        data.Answer((code.leftJustified(10, ' ') + record).toStdString());
    QByteArray body = QByteArray::fromStdString(answer.body);
    // '|' ends an entry, so one inside the body becomes a blank; counting '|' in the file then
    // counts entries.
    body.replace('|', ' ');
    return number + "\r\n" + body + "|";
  }

  // Once the batch is complete, shows every reply in turn with Next, then presses OK.
  // Gives up (pressing the window's button 2, then the dialog's Cancel) after 30 s.
  std::unique_ptr<Poller> PageAndClose(CTrackNumbersDlg &dlg, QList<Shown> &shown) {
    // The callback runs after this function has returned, so it shares ownership of the clock. It
    // holds dlg and shown by reference, and both must outlive its last call.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return std::make_unique<Poller>([&dlg, &shown, clock, this] {
      CResponseDlg *response = dlg.Batch().ResponseWindow();
      // Giving up closes the window and cancels the batch so the blocked Track call can return;
      // timedOut_ tells the test why.
      if (clock->elapsed() > 30000) {
        timedOut_ = true;
        if (response != nullptr)
          ControlAs<QPushButton>(response, 2)->click();
        dlg.Batch().RequestCancel();
        return true;
      }
      if (response == nullptr || ControlText(response, 950) != "Inquiries Completed")
        return false;
      // A click on the dialog that started the batch only brings the window back.
      QTest::mouseClick(&dlg, Qt::LeftButton, {}, QPoint(4, 4));
      for (int i = 0; i < response->Total(); ++i) {
        shown.append({response->CurrentIndex(), response->Lines(), response->HasSignature(),
                      ControlText(response, 1400), ControlText(response, 960)});
        // Next is pressed only between replies: two presses for a Total of 3.
        if (i + 1 < response->Total())
          ControlAs<QPushButton>(response, 970)->click();
      }
      ControlAs<QPushButton>(response, 2)->click();
      return true;
    });
  }

  platform::ScriptedMessageBoxes boxes_;
  platform::DesktopServices previousDesktop_;
  int beeps_ = 0;
  bool timedOut_ = false;
};

TEST_F(EndToEndTest, TracksThreeNumbersAndPagesThroughTheReplies) {
  HostSimInstallation install;
  ASSERT_TRUE(install.Start()) << qPrintable(install.Error());
  auto data = hostsim::HostData::Load(hostsim::HostData::DefaultPath(), nullptr);
  ASSERT_TRUE(data.has_value());

  // The lower case, the blank line and the hyphen must all be gone from what is sent and stored:
  // three plain upper-case numbers are expected below.
  auto dlg = OpenDialog(false, "1z4a7e2w0312345677\n\n1Z9X0R5V-0318877662\nA1234567895");
  QList<Shown> shown;
  auto pager = PageAndClose(*dlg, shown);
  QTest::mouseClick(ControlAs<QPushButton>(dlg.get(), 2080), Qt::LeftButton);
  ASSERT_FALSE(timedOut_) << qPrintable(install.SimulatorLog().right(2000));

  EXPECT_TRUE(boxes_.Shown().isEmpty()) << qPrintable(boxes_.Texts().join("; "));
  const QByteArray shipper = inquirytest::kShipperNumber;
  QByteArray expected;
  for (const QByteArray number : {"1Z4A7E2W0312345677", "1Z9X0R5V0318877662", "A1234567895"}) {
    // Lengths are two digits and fields are padded with blanks: an 18-character number gives "T18"
    // and then fills 40 places, while A1234567895 gives "T11".
    const QByteArray record = "PT22" + QByteArray::number(shipper.size()).rightJustified(2, '0') +
                              shipper.leftJustified(10, ' ') + "00" + QByteArray(10, ' ') + "T" +
                              QByteArray::number(number.size()).rightJustified(2, '0') +
                              number.leftJustified(40, ' ');
    expected += ExpectedEntry(*data, "PT22", record, number);
  }
  EXPECT_EQ(install.ResponseFile(), expected);

  ASSERT_EQ(shown.size(), 3);
  EXPECT_TRUE(shown[0].signature);
  EXPECT_EQ(shown[0].label, "Signed For By :   ");
  EXPECT_TRUE(shown[0].lines.join('\n').contains("1Z4A7E2W0312345677"));
  EXPECT_EQ(shown[0].counter, "Current : 1  Total : 3");
  EXPECT_EQ(shown[1].index, 1);
  EXPECT_FALSE(shown[1].signature);
  EXPECT_TRUE(shown[1].lines.join('\n').contains("1Z9X0R5V0318877662"));
  EXPECT_EQ(shown[1].counter, "Current : 2  Total : 3");
  EXPECT_TRUE(shown[2].signature);
  EXPECT_EQ(shown[2].counter, "Current : 3  Total : 3");
  // One beep, for the pager's single click on the dialog while it waits.
  EXPECT_EQ(beeps_, 1);

  // Tracked: the box is emptied, the dialog is usable again and the line stays up.
  EXPECT_TRUE(ControlAs<QPlainTextEdit>(dlg.get(), 990)->toPlainText().isEmpty());
  EXPECT_FALSE(dlg->Busy());
  EXPECT_TRUE(ControlAs<QPlainTextEdit>(dlg.get(), 990)->isEnabled());
  EXPECT_TRUE(ControlAs<QPushButton>(dlg.get(), 2080)->isEnabled());
  EXPECT_TRUE(ControlAs<QPushButton>(dlg.get(), 2)->isEnabled());
  EXPECT_FALSE(ControlAs<QPushButton>(dlg.get(), 2)->isDefault());
  EXPECT_EQ(ControlText(dlg.get(), 2020), "Modem On-Line");
  EXPECT_TRUE(dlg->isVisible());
  // The states are ordered, so Online or any later one passes.
  EXPECT_GE(ApplicationLinkState().state, LinkStates::Online);
}

// The demo host's numbers are there to be typed: each passes the box's check.
TEST(DemoNumbers, EveryDemoNumberCanBeTyped) {
  auto data = hostsim::HostData::Load(hostsim::HostData::DefaultPath(), nullptr);
  ASSERT_TRUE(data.has_value());
  // Without this an empty list would let the loop below pass with nothing checked.
  ASSERT_FALSE(data->ControlNumbers().empty());
  for (const hostsim::ControlNumber &c : data->ControlNumbers())
    EXPECT_TRUE(
        CheckNumberLines(QString::fromStdString(c.number) + "\n", "Control Number").Passed())
        << c.number;
  for (const hostsim::Package &p : data->Packages())
    EXPECT_TRUE(
        CheckNumberLines(QString::fromStdString(p.tracking) + "\n", "Tracking Number").Passed())
        << p.tracking;
}

// An error answer counts as a reply like any other: it is stored, can be paged to and raises no
// message box; it just has no signature.
TEST_F(EndToEndTest, DeliveryConfirmationShowsANormalAndAnErrorReply) {
  HostSimInstallation install;
  ASSERT_TRUE(install.Start()) << qPrintable(install.Error());
  auto data = hostsim::HostData::Load(hostsim::HostData::DefaultPath(), nullptr);
  ASSERT_TRUE(data.has_value());

  auto dlg = OpenDialog(true, "C6218402150\nC6218880018\n");
  QList<Shown> shown;
  auto pager = PageAndClose(*dlg, shown);
  dlg->Track();
  ASSERT_FALSE(timedOut_) << qPrintable(install.SimulatorLog().right(2000));

  EXPECT_TRUE(boxes_.Shown().isEmpty()) << qPrintable(boxes_.Texts().join("; "));
  // Each record is DC31, the 11-character number, 055025 and four blanks; the entries follow the
  // order in which the numbers were typed.
  EXPECT_EQ(install.ResponseFile(),
            ExpectedEntry(*data, "DC31", "DC31C6218402150055025    ", "C6218402150") +
                ExpectedEntry(*data, "DC31", "DC31C6218880018055025    ", "C6218880018"));
  ASSERT_EQ(shown.size(), 2);
  ASSERT_GE(shown[0].lines.size(), 5);
  EXPECT_EQ(shown[0].lines[0], "                       CONTROL NUMBER : C6218402150");
  EXPECT_TRUE(shown[0].lines[4].startsWith("DLVD ATLANTA GA")) << qPrintable(shown[0].lines[4]);
  EXPECT_TRUE(shown[0].signature);
  EXPECT_EQ(shown[1].lines[0], "                       CONTROL NUMBER : C6218880018");
  EXPECT_TRUE(shown[1].lines.contains(" KRSV System Unavailable."));
  EXPECT_FALSE(shown[1].signature);
}

TEST_F(EndToEndTest, CancelAfterTheFirstReplyStopsTheBatchAndKeepsThatReply) {
  HostSimInstallation install;
  // The delay leaves the batch still waiting for a reply when Cancel is pressed.
  ASSERT_TRUE(install.Start({"--reply-delay", "60000"})) << qPrintable(install.Error());

  const QString typed = "1Z4A7E2W0312345677\n1Z9X0R5V0318877662\nA1234567895\n";
  auto dlg = OpenDialog(false, typed);
  QString cancelLabel, afterCancel;
  QStringList keptLines;
  // Two pollers share the job because the same button, 2, is pressed in two states. This one acts
  // as soon as the window is visible; the next waits for the stopped status, so their order is
  // fixed by the window and not by timing.
  Poller canceller([&] {
    CResponseDlg *response = dlg->Batch().ResponseWindow();
    if (response == nullptr || !response->isVisible())
      return false;
    // The label is read before the click, since it changes to "OK" once the batch has stopped.
    cancelLabel = ControlText(response, 2);
    ControlAs<QPushButton>(response, 2)->click(); // reads "Cancel" while the batch runs
    return true;
  });
  // The stopped batch keeps its window with the reply that came; OK closes it.
  Poller closer([&] {
    CResponseDlg *response = dlg->Batch().ResponseWindow();
    if (response == nullptr || ControlText(response, 950) != "Stopped after 1 of 3")
      return false;
    afterCancel = ControlText(response, 2);
    keptLines = response->Lines();
    ControlAs<QPushButton>(response, 2)->click();
    return true;
  });
  dlg->Track();

  EXPECT_EQ(cancelLabel, "Cancel");
  EXPECT_EQ(afterCancel, "OK");
  EXPECT_FALSE(keptLines.isEmpty());
  // The box names the number whose reply was still awaited, the second of the three.
  EXPECT_EQ(boxes_.Texts(), QStringList{"Operation canceled at the user's request\n\nNo reply was "
                                        "stored for 1Z9X0R5V0318877662."});
  EXPECT_EQ(dlg->Batch().LastFinishedTotal(), 1);
  EXPECT_TRUE(install.ResponseFile().startsWith("1Z4A7E2W0312345677\r\n"));
  // One '|' is one whole entry, so the second reply left no finished entry behind.
  EXPECT_EQ(install.ResponseFile().count('|'), 1);
  EXPECT_EQ(dlg->Batch().ResponseWindow(), nullptr);
  // A stopped batch leaves the typed text for another try and takes the line down; a completed one
  // empties the box and stays online.
  EXPECT_EQ(ControlAs<QPlainTextEdit>(dlg.get(), 990)->toPlainText(), typed);
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
  EXPECT_EQ(ControlText(dlg.get(), 2020), "Modem Off-Line");
  EXPECT_TRUE(ControlAs<QPushButton>(dlg.get(), 2)->isEnabled());
}

TEST_F(EndToEndTest, CancelWhileDiallingLeavesTheDialogOpenAndUsable) {
  HostSimInstallation install;
  // The long dial delay keeps the status at DIALING until the poller has seen it.
  ASSERT_TRUE(install.Start({"--dial-delay", "300000"})) << qPrintable(install.Error());

  auto dlg = OpenDialog(false, "A1234567895\n");
  bool sawDialling = false;
  bool cancelWasDefault = false;
  Poller canceller([&] {
    if (!ControlText(dlg.get(), 2020).startsWith("DIALING"))
      return false;
    sawDialling = true;
    cancelWasDefault = ControlAs<QPushButton>(dlg.get(), 2)->isDefault();
    QTest::keyClick(dlg.get(), Qt::Key_Escape); // Cancel only asks the link to stop
    return true;
  });
  dlg->Track();

  EXPECT_TRUE(sawDialling);
  EXPECT_TRUE(cancelWasDefault);
  EXPECT_EQ(boxes_.Texts(), QStringList{"Operation canceled at the user's request\n\nNo reply was "
                                        "stored for A1234567895."});
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_FALSE(dlg->Busy());
  auto *box = ControlAs<QPlainTextEdit>(dlg.get(), 990);
  EXPECT_EQ(box->toPlainText(), "A1234567895\n");
  EXPECT_TRUE(box->isEnabled());
  // The focus comes back to the box with the caret after the text, nothing selected.
  EXPECT_TRUE(inquirytest::PumpUntil([&] { return box->hasFocus(); }, 2000));
  // For "A1234567895\n" that is position 12, after the newline.
  EXPECT_EQ(box->textCursor().position(), box->toPlainText().size());
  EXPECT_FALSE(box->textCursor().hasSelection());
  EXPECT_EQ(dlg->HighlightRule(), CTrackNumbersDlg::kHighlightLastLine);
  EXPECT_TRUE(ControlAs<QPushButton>(dlg.get(), 2080)->isEnabled());
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
  EXPECT_TRUE(install.ResponseFile().isEmpty());
}

TEST_F(EndToEndTest, ALongReplyArrivesByFileTransfer) {
  const struct {
    int method;
    const char *peer;
  } protocols[] = {{1, "sx"}, {4, "sz"}, {0, "gkermit"}};
  for (const auto &p : protocols) {
    SCOPED_TRACE(p.peer);
    QRB_REQUIRE_PEER(p.peer);
    HostSimInstallation install;
    ASSERT_TRUE(install.Start({}, p.method)) << qPrintable(install.Error());
    auto data = hostsim::HostData::Load(hostsim::HostData::DefaultPath(), nullptr);
    ASSERT_TRUE(data.has_value());
    const QByteArray number = "1Z7F3E8A1290455125";
    const std::string body = data->TrackingReply(number.toStdString());
    // Guards the case itself: a reply short enough for one frame could arrive with no file
    // transfer at all.
    ASSERT_GT(body.size(), 4000u);

    // The boxes belong to the fixture and outlast a round, so they are emptied; the installation,
    // dialog and shown list are new each time.
    boxes_.Clear();
    auto dlg = OpenDialog(false, QString::fromLatin1(number));
    QList<Shown> shown;
    auto pager = PageAndClose(*dlg, shown);
    dlg->Track();
    ASSERT_FALSE(timedOut_) << qPrintable(install.SimulatorLog().right(2000));

    EXPECT_TRUE(boxes_.Shown().isEmpty()) << qPrintable(boxes_.Texts().join("; "));
    QByteArray expectedBody = QByteArray::fromStdString(body);
    expectedBody.replace('|', ' ');
    // The entry must have the same form as one that came in a frame, so no trace of the transfer,
    // such as block padding, may be left in it.
    EXPECT_EQ(install.ResponseFile(), number + "\r\n" + expectedBody + "|");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_GT(shown[0].lines.size(), 50);
    EXPECT_TRUE(shown[0].signature);
  }
}

} // namespace

namespace {

// A double-click on a package line of a shipment reply tracks that package in a nested
// batch with a RESPONSE window of its own; the outer window waits, then works again.
TEST_F(EndToEndTest, DoubleClickOnAShipmentLineTracksThatPackage) {
  HostSimInstallation install;
  ASSERT_TRUE(install.Start()) << qPrintable(install.Error());

  QWidget owner;
  auto *ownerCancel = new QPushButton("Cancel", &owner);
  ownerCancel->setObjectName("c2");
  owner.show();
  InquiryBatch batch(&owner);
  batch.SetNumber(0, "1Z4A7E2W0312345677");

  QStringList nestedLines;
  QByteArray nestedFile;
  int nestedType = -1;
  int runsDuringNested = 0;
  QPoint nestedOffset;
  bool clickedLineFound = false;
  QString outerLetterAfter = "unset";
  // Nested RESPONSE windows are looked up as children of the outer one. Everything is copied
  // before OK is pressed, because the window and its response file last only as long as the nested
  // batch.
  Poller nestedCloser([&] {
    CResponseDlg *outer = batch.ResponseWindow();
    if (outer == nullptr)
      return false;
    for (CResponseDlg *nested : outer->findChildren<CResponseDlg *>()) {
      if (ControlText(nested, 950) != "Inquiries Completed")
        continue;
      nestedLines = nested->Lines();
      nestedFile = install.ResponseFile();
      nestedType = nested->InquiryType();
      runsDuringNested = InquiryBatch::RunningCount();
      nestedOffset = nested->frameGeometry().topLeft() - outer->frameGeometry().topLeft();
      QTest::mouseClick(outer, Qt::LeftButton, {}, QPoint(4, 4)); // only beeps
      ControlAs<QPushButton>(nested, 2)->click();
      return true;
    }
    return false;
  });
  // The emit below is expected to return only after the nested window has closed, so this callback
  // is still running while nestedCloser works; one poller could not do both.
  Poller outerDriver([&] {
    CResponseDlg *outer = batch.ResponseWindow();
    if (outer == nullptr || ControlText(outer, 950) != "Inquiries Completed")
      return false;
    auto *list = ControlAs<QListWidget>(outer, 730);
    for (int i = 0; i < list->count() && !clickedLineFound; ++i) {
      if (!list->item(i)->text().startsWith("1Z2B6W1Y0344100917"))
        continue;
      clickedLineFound = true;
      list->setCurrentRow(i);
      emit list->itemDoubleClicked(list->item(i));
    }
    // Read once the nested window has gone; a value still "unset" would mean the driver never got
    // this far.
    outerLetterAfter = ControlAs<QPushButton>(outer, 2060)->isEnabled() ? "enabled" : "disabled";
    ControlAs<QPushButton>(outer, 2)->click();
    return true;
  });

  // The result counts the outer batch's reply alone; the nested one is not added.
  EXPECT_EQ(batch.Run(kShipmentInquiry, kShipmentByTracking, "4x2y87"), 1);

  EXPECT_TRUE(boxes_.Shown().isEmpty()) << qPrintable(boxes_.Texts().join("; "));
  EXPECT_TRUE(clickedLineFound);
  EXPECT_EQ(nestedType, kTrackingInquiry);
  // The outer batch still counts as running while it waits for the nested one, hence 2.
  EXPECT_EQ(runsDuringNested, 2);
  // The nested window stands off the one below it, so both can be seen.
  EXPECT_GE(nestedOffset.x(), 16);
  EXPECT_GE(nestedOffset.y(), 16);
  ASSERT_FALSE(nestedLines.isEmpty());
  EXPECT_TRUE(nestedLines[0].contains("1Z2B6W1Y0344100917")) << qPrintable(nestedLines[0]);
  EXPECT_EQ(beeps_, 1);
  EXPECT_EQ(outerLetterAfter, "disabled");
  // The nested batch had its own response file; the shipment reply is back for paging.
  EXPECT_TRUE(nestedFile.startsWith("1Z2B6W1Y0344100917\r\n"));
  EXPECT_TRUE(install.ResponseFile().startsWith("1Z4A7E2W0312345677\r\n"));
  EXPECT_EQ(install.ResponseFile().count('|'), 1);
  EXPECT_EQ(InquiryBatch::RunningCount(), 0);
}

} // namespace
