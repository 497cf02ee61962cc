// A whole day's batch against qrb-hostsim over RFC 2217 on loopback, as a clerk runs it:
// numbers pasted from a spreadsheet, Track, the summary of the batch in the RESPONSE window
// while the batch waits for it, a row opened with Enter, and the batch saved with Ctrl+S.
#include "inquiries/ui/CTrackNumbersDlg.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/TextFile.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialog.h"
#include "responses/SavedBatch.h"
#include "responses/ui/CBatchSummaryView.h"
#include "responses/ui/CResponseDlg.h"
#include "tests/inquiries/HostSimInstallation.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using inquirytest::HostSimInstallation;
using inquirytest::Poller;
using platform::ui::ControlAs;
using platform::ui::ControlText;

// The click on Track is expected to return only when the batch is over, so all work in the
// RESPONSE window is done by a Poller set up beforehand. It leaves what it saw in locals, and the
// checks on them come after the click.
TEST(BatchEndToEndTest, PastedNumbersAreTrackedSummedUpAndSavedFromTheResponseWindow) {
  HostSimInstallation install;
  ASSERT_TRUE(install.Start()) << qPrintable(install.Error());
  platform::ScriptedMessageBoxes boxes;
  const platform::DesktopServices previousDesktop = platform::SetDesktopServices({});
  QTemporaryDir saveDir;
  ASSERT_TRUE(saveDir.isValid());
  const QString savedPath = saveDir.filePath(QStringLiteral("day.qrb"));
  QList<platform::ui::FileQuestion> questions;
  // The chooser answers with savedPath and keeps the question, so the suggested name can be
  // checked later.
  const platform::ui::FileChooser previousChooser =
      platform::ui::SetFileChooser([&](QWidget *, const platform::ui::FileQuestion &question) {
        questions << question;
        return savedPath;
      });

  CTrackNumbersDlg dlg(QStringLiteral("Package Tracking"), false);
  dlg.show();
  QApplication::setActiveWindow(&dlg);
  auto *box = ControlAs<QPlainTextEdit>(&dlg, CTrackNumbersDlg::kNumberBox);
  ASSERT_NE(box, nullptr);
  QGuiApplication::clipboard()->setText(QStringLiteral("Order\tTracking\tCustomer\n"
                                                       "40117\t1Z4A7E2W0312345677\tHarbor Line\n"
                                                       "40118\t1Z9X0R5V0318877662\tCascade\n"
                                                       "40119\tA1234567895\tT Nakamura\n"));
  box->setFocus();
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  // The header row holds no number, which is why 3 of the 4 pasted lines count.
  ASSERT_EQ(boxes.Texts(), QStringList{"3 numbers were taken from 3 of 4 pasted lines."});

  // While the batch waits for its window: the summary, a row opened, Save As, OK.
  QStringList summaryNumbers;
  QByteArray openedNumber;
  QElapsedTimer clock;
  clock.start();
  bool timedOut = false;
  Poller poller([&] {
    CResponseDlg *response = dlg.Batch().ResponseWindow();
    // After 30 s the window is closed and the batch canceled, so that the click on Track can
    // return and the test fails at the timeout check instead of waiting on.
    if (clock.elapsed() > 30000) {
      timedOut = true;
      if (response != nullptr)
        ControlAs<QPushButton>(response, CResponseDlg::kCloseButton)->click();
      dlg.Batch().RequestCancel();
      return true;
    }
    // Returning false asks to be called again; the window is left alone until its status line
    // reports the batch complete.
    if (response == nullptr ||
        ControlText(response, CResponseDlg::kStatusLine) != QStringLiteral("Inquiries Completed"))
      return false;
    // focusWidget() is null unless a widget of the application has the focus, so the window is
    // made active before keys are sent there.
    QApplication::setActiveWindow(response);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    responses::ui::CBatchSummaryView *summary = response->Summary();
    for (int r = 0; r < summary->rowCount(); ++r)
      summaryNumbers << summary->item(r, 0)->text();
    // Ctrl+End goes to the last row and Return opens it, so CurrentNumber() should then be the
    // third number, A1234567895.
    QTest::keyClick(summary, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(summary, Qt::Key_Return);
    openedNumber = response->CurrentNumber();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ControlAs<QPushButton>(response, CResponseDlg::kCloseButton)->click();
    return true;
  });
  QTest::mouseClick(ControlAs<QPushButton>(&dlg, CTrackNumbersDlg::kTrackButton), Qt::LeftButton);
  // Both are put back before the timeout check, because a failing ASSERT leaves the test at once
  // and the chooser refers to locals of this test.
  platform::ui::SetFileChooser(previousChooser);
  platform::SetDesktopServices(previousDesktop);
  ASSERT_FALSE(timedOut) << qPrintable(install.SimulatorLog().right(2000));

  EXPECT_EQ(summaryNumbers,
            (QStringList{"1Z4A7E2W0312345677", "1Z9X0R5V0318877662", "A1234567895"}));
  EXPECT_EQ(openedNumber, QByteArray("A1234567895"));
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0].suggestedName,
            QStringLiteral("tracking-%1.qrb").arg(platform::Today().toString(Qt::ISODate)));
  EXPECT_EQ(platform::ReadWholeFile(savedPath),
            responses::SavedBatchBytes({0, install.ResponseFile()}));
  // The paste notice is still the only box: neither the batch nor the save raised another.
  EXPECT_EQ(boxes.Shown().size(), 1) << qPrintable(boxes.Texts().join("; "));
}

} // namespace
