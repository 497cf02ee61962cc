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

#include <QMenu>
#include <QSettings>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
// for a writer. Should the read wait, a watchdog writes to the pipe after ten seconds so the
// test ends, and fails.
TEST_F(AppFixture, CtrlOOnAPipeSaysSoWithoutWaiting) {
  app::CQrbApp program;
  app::CMainFrame frame;
  app::CommandContext context{program, &frame};
  frame.SetCommandHandler([&context](int id) { app::RouteCommand(id, context); });
  frame.show();
  QApplication::setActiveWindow(&frame);
  const QString fifo = tree.Path(QStringLiteral("pipe.qrb"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  std::atomic<bool> done{false};
  std::atomic<bool> unblocked{false};
  std::thread watchdog([&] {
    for (int waited = 0; waited < 100 && !done; ++waited)
      ::usleep(100 * 1000);
    if (done)
      return;
    unblocked = true;
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
      ::close(fd);
  });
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
  done = true;
  watchdog.join();
  EXPECT_FALSE(unblocked);
  EXPECT_TRUE(OpenResponseWindows().isEmpty());
}

} // namespace
