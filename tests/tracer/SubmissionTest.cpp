// Tracers sent to qrb-hostsim over RFC 2217 on loopback: accepted, rejected with its reasons,
// the centre down, an empty answer, and a cancel while the host is still answering.
#include "link/Line.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ProfileStore.h"
#include "tests/support/ModalDriver.h"
#include "tests/tracer/TracerFixture.h"
#include "tracer/TracerRecord.h"
#include "tracer/ui/CTracerDlg.h"
#include "tracer/ui/TracerDetailDlgs.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace tracer;
using platform::ui::ControlText;

// Each test gets its own tree, host process and form. form_ is declared last, so even without
// TearDown it would be destroyed before the message boxes, the host and the tree.
class SubmissionTest : public ::testing::Test {
protected:
  // The link is reset here as well as in TearDown because its state lives outside the fixture and
  // could carry over from another test.
  void SetUp() override {
    ResetLinkState();
    ASSERT_TRUE(tree_.IsValid());
    ASSERT_TRUE(tracertest::InstallUser(tree_));
  }
  // Goes from user to provider: the form first, then the link, then the host it talked to. The
  // debug flag and user id belong to the whole process, so they are cleared for the next test.
  void TearDown() override {
    form_.reset();
    ResetLinkState();
    host_.Stop();
    profile::SetDebugMode(false);
    profile::SetCurrentUserId(QString());
  }

  // The host is up and set as COM1 before the form exists. The window is then made active and
  // events are processed, so that focus and key presses reach its fields.
  void Open(const QStringList &hostArguments = {}) {
    ASSERT_TRUE(tracertest::StartHost(tree_, host_, hostArguments));
    form_ = std::make_unique<CTracerDlg>();
    form_->show();
    QApplication::setActiveWindow(form_.get());
    QApplication::processEvents();
  }
  // Uses the real date because this fixture sets no manual clock. The click returns after the
  // host's answer has been handled, so callers can check the boxes at once.
  void FillAndSend() {
    tracertest::FillPassingForm(*form_, tracertest::RecentWeekday(QDate::currentDate()));
    QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), CTracerDlg::kSendButton),
                      Qt::LeftButton);
  }
  // For example, "RFI.OUT" gives DAT/NTRACER/RFI.OUT in the test's tree.
  QString UserFile(const QString &name) const {
    return tree_.Path(QStringLiteral("DAT/%1/%2").arg(tracertest::kUserId, name));
  }
  // Only the last 1500 characters, to keep failure messages readable.
  QString Log() const { return QString::fromLatin1(tree_.ReadFile("hostsim.log")).right(1500); }

  testsupport::TempTree tree_;
  testsupport::HostSimChild host_;
  platform::ScriptedMessageBoxes boxes_;
  std::unique_ptr<CTracerDlg> form_;
};

TEST_F(SubmissionTest, AcceptedTracerIsClearedAfterTheQuestion) {
  // With debug mode on the sent record is left in RFI.OUT, which is read below; the rejection test
  // runs with it off and expects no such file.
  profile::SetDebugMode(true);
  // A list left behind by an interrupted run means nothing for this answer.
  ASSERT_TRUE(tree_.WriteFile(QStringLiteral("DAT/%1/TMP/RFI.ERR").arg(tracertest::kUserId),
                              "Pickup Date Invalid\n"));
  Open();
  tracertest::FillPassingForm(*form_, tracertest::RecentWeekday(QDate::currentDate()));
  // Enter in the last field typed sends; the fields being disabled meanwhile is no leaving of
  // the other information, so the form does not jump to its bottom.
  auto *merchandise = platform::ui::ControlAs<QLineEdit>(form_.get(), kMerchandise);
  merchandise->setFocus();
  QApplication::processEvents();
  // Taken after the events are processed, when the focus has already scrolled the merchandise
  // field into view.
  const int sentFrom = form_->VerticalBar()->value();
  int shownAt = -1;
  // The position is sampled while the acceptance box is up, because erasing the form afterwards
  // scrolls it again.
  boxes_.SetHook([&](const platform::MessageRequest &box, platform::Answer *) {
    if (box.text == "TRACER ACCEPTED")
      shownAt = form_->VerticalBar()->value();
    return false;
  });
  QTest::keyClick(merchandise, Qt::Key_Return);
  EXPECT_LT(shownAt, sentFrom); // Send was scrolled into view; the form did not go to 740

  // No answer is queued for the erase question; the emptied fields below show that it then counts
  // as OK.
  EXPECT_EQ(boxes_.Texts(), QStringList({"TRACER ACCEPTED",
                                         "This Request Will Now Be Erased,\n Select OK to Erase"}))
      << qPrintable(Log());
  EXPECT_EQ(boxes_.Shown().value(0).caption, "Velantra");
  EXPECT_TRUE(ControlText(form_.get(), kMerchandise).isEmpty());
  EXPECT_EQ(ControlText(form_.get(), CTracerDlg::kStatusLine), "Modem On-Line");
  EXPECT_FALSE(QFile::exists(UserFile("TMP/RFI.ERR")));
  QFile out(UserFile("RFI.OUT"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  const QByteArray record = out.readAll();
  EXPECT_EQ(record.size(), 950);
  EXPECT_TRUE(record.startsWith("DI62VL2ZZ0000000"));
  // The text is preceded by its length in three digits: "TABLE LAMPS" has 11 characters, hence
  // 011, and 3 + 11 gives the 14 compared here.
  EXPECT_EQ(record.mid(477, 14), "011TABLE LAMPS");
  EXPECT_EQ(form_->Request().busy, 0);
  EXPECT_LT(form_->VerticalBar()->value(), sentFrom); // up at the shipper number

  // After a Send, Enter in a field is Cancel: the cleared form closes.
  boxes_.Clear();
  auto *attention = platform::ui::ControlAs<QLineEdit>(form_.get(), kContactAttention);
  attention->setFocus();
  QTest::keyClick(attention, Qt::Key_Return);
  EXPECT_TRUE(boxes_.Shown().isEmpty());
  EXPECT_FALSE(form_->isVisible());
}

TEST_F(SubmissionTest, RejectedTracerNamesTheFirstTenReasonsAndKeepsTheForm) {
  Open();
  // Only the shipper number and the pickup date: twelve of the host's checks fail.
  for (int control : {kContactAttention, kContactTelephone, kContactCompany, kContactAddress,
                      kContactCity, kContactState, kContactZip})
    platform::ui::SetControlText(form_.get(), control, QString());
  const QDate pickup = tracertest::RecentWeekday(QDate::currentDate());
  platform::ui::SetControlText(form_.get(), kPickupMonth, QString::number(pickup.month()));
  platform::ui::SetControlText(form_.get(), kPickupDay, QString::number(pickup.day()));
  // The year field takes two digits, with a leading zero where needed: 2026 becomes 26.
  platform::ui::SetControlText(form_.get(), kPickupYear,
                               QString::asprintf("%02d", pickup.year() % 100));
  // The order matters: ReadControls moves the fields into the request, the texts are built from
  // that request, and then it is sent. SubmitTracer is called directly because the Send button's
  // own checks would stop a form without a contact before the host saw it.
  form_->ReadControls();
  BuildTracerTexts(form_->Request(), {10, 0, 0, 0});
  EXPECT_FALSE(form_->SubmitTracer());

  ASSERT_EQ(boxes_.Shown().size(), 1) << qPrintable(boxes_.Texts().join("; ") + Log());
  EXPECT_EQ(boxes_.Shown()[0].caption, "TRACER ERROR MESSAGE(S)");
  // Ten lines for twelve failures: the last two reasons are left out.
  EXPECT_EQ(boxes_.Shown()[0].text,
            "Shipper Attention Invalid\nShipper Name Invalid\nShipper City/State Invalid\n"
            "Shipper Zip Invalid\nConsignee Name Invalid\nConsignee City/State Invalid\n"
            "Consignee Zip Invalid\nPickup Record Number Invalid\nShipper Invoice Number "
            "Invalid\nNumber of Parcels Invalid\n");
  EXPECT_FALSE(QFile::exists(UserFile("TMP/RFI.ERR")));
  EXPECT_FALSE(QFile::exists(UserFile("RFI.OUT"))); // debug mode is off
  EXPECT_EQ(ControlText(form_.get(), kShipperNumber), tracertest::kShipperOnFile);
}

TEST_F(SubmissionTest, CenterDownAndEmptyAnswersAreReported) {
  // The first answer is empty and the next one says that the centre is down, so two sends to the
  // same host cover both reports.
  Open({"--center-down", "--empty-reply", "1"});
  FillAndSend();
  EXPECT_EQ(boxes_.Texts(), QStringList{"Invalid Response, Retry Request"}) << qPrintable(Log());
  EXPECT_EQ(ControlText(form_.get(), kMerchandise), "TABLE LAMPS"); // Send can be pressed again

  boxes_.Clear();
  // The form is not filled again: the second send uses what the first one left in the fields.
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), CTracerDlg::kSendButton),
                    Qt::LeftButton);
  ASSERT_EQ(boxes_.Shown().size(), 1) << qPrintable(Log());
  EXPECT_EQ(boxes_.Shown()[0].text, "Center Is Down, Try again later\n");
  EXPECT_EQ(boxes_.Shown()[0].caption, "TRACER ERROR MESSAGE(S)");
  EXPECT_TRUE(form_->isVisible());
}

// After a Send Enter acts as Cancel; a filled-in form is never closed without asking,
// whatever the host answered.
TEST_F(SubmissionTest, EnterAfterASendAsksBeforeErasingTheForm) {
  Open({"--center-down", "--empty-reply", "1"});
  // In the order the host gives them; the loop sends once for each.
  const char *answers[] = {"Invalid Response, Retry Request", "Center Is Down, Try again later\n"};
  for (const char *answer : answers) {
    SCOPED_TRACE(answer);
    boxes_.Clear();
    // Compares pointers, which is enough because answer is copied from this array. Only the first
    // round fills the form; the second depends on Cancel having kept it.
    if (answer == answers[0])
      FillAndSend();
    else
      QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), CTracerDlg::kSendButton),
                        Qt::LeftButton);
    ASSERT_EQ(boxes_.Texts(), QStringList{answer}) << qPrintable(Log());
    // Drops the host's message so that Texts() below holds the erase question alone.
    boxes_.Clear();
    boxes_.Queue(platform::Answer::Cancel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(boxes_.Texts(), QStringList{"Request Will Be Erased"});
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(ControlText(form_.get(), kMerchandise), "TABLE LAMPS");
  }
  boxes_.Clear();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // and OK erases it
  EXPECT_EQ(boxes_.Texts(), QStringList{"Request Will Be Erased"});
  EXPECT_FALSE(form_->isVisible());
}

TEST_F(SubmissionTest, EscapeAndCloseWhileSendingOnlyCancel) {
  // The long delay keeps the send waiting, so the timer has time to try to close the form in the
  // middle of it.
  Open({"--reply-delay", "300000"});
  bool triedToClose = false;
  QTimer poke;
  poke.setInterval(5);
  QObject::connect(&poke, &QTimer::timeout, [&] {
    // Polls until the request is marked busy, then acts once.
    if (triedToClose || form_->Request().busy == 0)
      return;
    // Set before close() and the key press, since either could run events and let this timer in
    // again.
    triedToClose = true;
    form_->close();
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    EXPECT_TRUE(form_->isVisible());
  });
  poke.start();
  // Returns only when the send has ended, here by the cancel made from the timer.
  FillAndSend();
  EXPECT_TRUE(triedToClose);
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(boxes_.Texts(), QStringList{"Operation canceled at the user's request"});
  EXPECT_EQ(ControlText(form_.get(), kMerchandise), "TABLE LAMPS");
  EXPECT_TRUE(platform::ui::Control(form_.get(), CTracerDlg::kSendButton)->isEnabled());
}

// Choosing a service opens dialog 1780 from within the key press, so the driver is given its steps
// first, and the checks after the key press run once the dialog has closed.
TEST_F(SubmissionTest, ServiceTypeTracksThePackageThroughItsOwnBatch) {
  Open();
  testsupport::ModalDriver driver(30000);
  QStringList reply;
  QString statusDuringTrack;
  driver.Then("d1780", [&](QDialog *d) {
    auto *dialog = static_cast<CServiceTypeDlg *>(d);
    // The Track click below does not return while its batch runs, so the response window has to be
    // watched and closed from a timer.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      // Null until the batch has opened its window; after that, control 950 tells when the
      // inquiries are done.
      CResponseDlg *response = dialog->Batch().ResponseWindow();
      if (response == nullptr || ControlText(response, 950) != "Inquiries Completed")
        return;
      // Stopped first so that the window is handled once. The lines and the status are copied
      // before the click, which closes the response window.
      closer.stop();
      reply = response->Lines();
      statusDuringTrack = ControlText(form_.get(), CTracerDlg::kStatusLine);
      QTest::mouseClick(platform::ui::ControlAs<QPushButton>(response, 2), Qt::LeftButton);
    });
    closer.start();
    auto *box = platform::ui::ControlAs<QLineEdit>(d, CServiceTypeDlg::kNumberBox);
    box->setFocus();
    // Lower case and blanks are accepted; tracking rewrites the box to the 18 characters in
    // capitals without blanks.
    QTest::keyClicks(box, "1z4a 7e2w 0312345677");
    QTest::mouseClick(platform::ui::ControlAs<QPushButton>(d, CServiceTypeDlg::kTrackButton),
                      Qt::LeftButton);
    EXPECT_FALSE(dialog->Busy());
    EXPECT_EQ(ControlText(d, CServiceTypeDlg::kNumberBox), "1Z4A7E2W0312345677");
    QTest::mouseClick(platform::ui::ControlAs<QPushButton>(d, 2), Qt::LeftButton);
  });
  auto *service = platform::ui::ControlAs<QComboBox>(form_.get(), CTracerDlg::kServiceList);
  service->setFocus();
  QTest::keyClick(service, Qt::Key_Down);
  ASSERT_FALSE(driver.TimedOut()) << qPrintable(boxes_.Texts().join("; ") + Log());
  EXPECT_TRUE(boxes_.Shown().isEmpty()) << qPrintable(boxes_.Texts().join("; "));
  EXPECT_TRUE(reply.join(u'\n').contains("1Z4A7E2W0312345677"));
  EXPECT_NE(statusDuringTrack, "Modem Off-Line")
      << qPrintable(statusDuringTrack); // the form follows the link
  // Cancel after a Track keeps the number it tracked, and the service chosen.
  EXPECT_EQ(form_->Request().trackingNumber, "1Z4A7E2W0312345677");
  EXPECT_EQ(service->currentIndex(), kAirService);
}

} // namespace
