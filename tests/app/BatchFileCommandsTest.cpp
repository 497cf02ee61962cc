// Ctrl+S and Ctrl+O of the main window on saved batches, the file dialog answered through
// its seam, and the recent batches under File, kept in velantra.ini.
#include "AppFixture.h"
#include "app/CMainFrame.h"
#include "app/CQrbApp.h"
#include "app/CommandTable.h"
#include "app/WindowPlacement.h"
#include "platform/TextFile.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialog.h"
#include "responses/ReplyLayout.h"
#include "responses/ResponseFile.h"
#include "responses/ui/BatchFiles.h"
#include "responses/ui/CResponseDlg.h"
#include "tests/support/PipeWatchdog.h"

#include <QListWidget>
#include <QMenu>
#include <QSettings>

#include <sys/stat.h>

namespace {

// The RESPONSE windows open now (the program's own commands own them by the main window it
// made, which this test does not make).
QList<CResponseDlg *> OpenResponseWindows() {
  QList<CResponseDlg *> windows;
  for (QWidget *widget : QApplication::allWidgets())
    if (auto *window = qobject_cast<CResponseDlg *>(widget); window && window->isVisible())
      windows << window;
  return windows;
}

TEST_F(AppFixture, CtrlSSavesTheLastBatchAndCtrlOOpensItFromTheFileMenuToo) {
  app::CQrbApp program; // keeps the recent list in velantra.ini
  app::CMainFrame frame;
  app::CommandContext context{program, &frame};
  frame.SetCommandHandler([&context](int id) { app::RouteCommand(id, context); });
  frame.SetRecentFiles(&responses::ui::RecentBatchFiles, [&frame](const QString &path) {
    responses::ui::OpenBatchFile(&frame, path);
  });
  frame.show();
  QApplication::setActiveWindow(&frame);

  const responses::SavedBatch batch{0, responses::ReplyEntry("1Z4A7E2W0312345677", "A REPLY")};
  responses::ui::NoteShownBatch(batch);
  const QString path = tree.Path(QStringLiteral("kept.qrb"));
  QStringList answers{path, path};
  QList<platform::ui::FileDialogMode> asked;
  const platform::ui::FileChooser previous =
      platform::ui::SetFileChooser([&](QWidget *, const platform::ui::FileQuestion &question) {
        asked << question.mode;
        return answers.isEmpty() ? QString() : answers.takeFirst();
      });

  QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(platform::ReadWholeFile(path), responses::SavedBatchBytes(batch));
  const QSettings ini(app::PlacementFilePath(), QSettings::IniFormat);
  EXPECT_EQ(ini.value(QStringLiteral("RecentBatches/File1")).toString(), path);

  QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(asked, (QList<platform::ui::FileDialogMode>{platform::ui::FileDialogMode::Save,
                                                        platform::ui::FileDialogMode::Open}));
  QList<CResponseDlg *> windows = OpenResponseWindows();
  ASSERT_EQ(windows.size(), 1);
  EXPECT_TRUE(windows[0]->IsReadOnly() && windows[0]->isVisible());
  EXPECT_EQ(windows[0]->CurrentNumber(), QByteArray("1Z4A7E2W0312345677"));
  delete windows[0];

  // The File menu lists the batch after a separator; choosing it opens it again.
  ASSERT_NE(frame.FileMenu(), nullptr);
  emit frame.FileMenu()->aboutToShow();
  QAction *entry = nullptr;
  for (QAction *action : frame.FileMenu()->actions())
    if (action->text() == QStringLiteral("&1 kept.qrb"))
      entry = action;
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  windows = OpenResponseWindows();
  ASSERT_EQ(windows.size(), 1);
  EXPECT_TRUE(windows[0]->IsReadOnly());
  delete windows[0];

  platform::ui::SetFileChooser(previous);
  responses::ui::ForgetShownBatch();
  EXPECT_TRUE(boxes.Shown().isEmpty());
}

// Ctrl+O on a pipe (or a device) says it cannot be opened at once: the window never waits
// for a writer (should it wait, the watchdog ends the wait and the test fails).
TEST_F(AppFixture, CtrlOOnAPipeSaysSoWithoutWaiting) {
  app::CQrbApp program;
  app::CMainFrame frame;
  app::CommandContext context{program, &frame};
  frame.SetCommandHandler([&context](int id) { app::RouteCommand(id, context); });
  frame.show();
  QApplication::setActiveWindow(&frame);
  const QString fifo = tree.Path(QStringLiteral("pipe.qrb"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  testsupport::PipeWatchdog watchdog(fifo, 10);
  for (const QString &path : {fifo, QStringLiteral("/dev/zero")}) {
    const platform::ui::FileChooser previous = platform::ui::SetFileChooser(
        [&](QWidget *, const platform::ui::FileQuestion &) { return path; });
    boxes.Clear();
    QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
    platform::ui::SetFileChooser(previous);
    ASSERT_EQ(boxes.Texts().size(), 1) << path.toStdString();
    EXPECT_TRUE(boxes.Texts()[0].contains(QStringLiteral("cannot be opened")))
        << boxes.Texts()[0].toStdString();
  }
  EXPECT_FALSE(watchdog.Stop());
  EXPECT_TRUE(OpenResponseWindows().isEmpty());
}

// One display row of a tracking-layout reply: a leading byte, then the padded text.
QByteArray Row(const QByteArray &text) {
  return ' ' + text.leftJustified(responses::kTrackingRowLength - 1, ' ');
}

// An opened saved batch works as a fresh one for what needs the host: Print Letter and a
// double-click on a shipment's package line each make a request of their own. Here the user
// has no port, so the request stops at the port and says so.
TEST_F(AppFixture, ASavedBatchPrintsLettersAndTracksListedPackagesByDialling) {
  MakeUser("NAAA111", "111111");
  profile::SetCurrentUserId("NAAA111");
  ASSERT_TRUE(
      tree.WriteFile("DAT/NAAA111/log.fil", "1\r\n2\r\nP\r\nZORERI\r\n3\r\nATZ\r\n2400\r\n1\r\n"));
  ASSERT_TRUE(tree.WriteSystemProfile("[ports]\n"));
  app::CQrbApp program;

  std::unique_ptr<CResponseDlg> tracking(CResponseDlg::OpenSaved(
      {0, responses::ReplyEntry("1Z4A7E2W0312345677", "STATUS : DELIVERED")}, "t.qrb", nullptr));
  ASSERT_NE(tracking, nullptr);
  EXPECT_TRUE(platform::ui::Control(tracking.get(), CResponseDlg::kPrintLetter)->isEnabled());

  std::unique_ptr<CResponseDlg> shipment(CResponseDlg::OpenSaved(
      {3,
       responses::ReplyEntry("1Z4A7E2W0312345677", Row("PACKAGE                 STATUS") +
                                                       Row("1Z4A7E2W0312345677      DELIVERED"))},
      "s.qrb", nullptr));
  ASSERT_NE(shipment, nullptr);
  shipment->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shipment.get()));
  auto *list = platform::ui::ControlAs<QListWidget>(shipment.get(), CResponseDlg::kReplyList);
  ASSERT_NE(list, nullptr);
  QListWidgetItem *line = nullptr;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text().startsWith(QStringLiteral("1Z4A7E2W0312345677")))
      line = list->item(i);
  ASSERT_NE(line, nullptr) << shipment->Lines().join('\n').toStdString();
  list->setCurrentItem(line);
  const QRect cell = list->visualItemRect(line);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_FALSE(boxes.Shown().isEmpty());
  EXPECT_TRUE(boxes.Shown().front().text.startsWith("Selected Port Not Installed In Windows"))
      << boxes.Shown().front().text.toStdString();
  EXPECT_TRUE(boxes.Shown().front().text.contains("1Z4A7E2W0312345677"));
}

} // namespace
