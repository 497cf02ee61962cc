// Ctrl+S and Ctrl+O of the main window on saved batches, the file dialog answered through
// its seam, and the recent batches under File, kept in velantra.ini.
#include "AppFixture.h"
#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "app/QrbApp.h"
#include "app/WindowPlacement.h"
#include "platform/TextFile.h"
#include "platform/ui/FileDialog.h"
#include "responses/ResponseFile.h"
#include "responses/ui/BatchFiles.h"
#include "responses/ui/CResponseDlg.h"
#include "tests/support/PipeWatchdog.h"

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

} // namespace
