// The batch as a whole in the RESPONSE window: the summary beside the single reply, its
// rows leading back to their reply, Export CSV, and saved batches written and opened again.
#include "hostsim/HostData.h"
#include "link/Line.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/TextFile.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialog.h"
#include "profile/ProfileStore.h"
#include "responses/BatchSummary.h"
#include "responses/ResponseFile.h"
#include "responses/SavedBatch.h"
#include "responses/ui/BatchFiles.h"
#include "responses/ui/CBatchSummaryView.h"
#include "responses/ui/CResponseDlg.h"
#include "tests/responses/DemoData.h"
#include "tests/support/TempTree.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::ui::FileDialogMode;
using platform::ui::FileQuestion;

using responsetest::Demo;

// Keeps the recent list in memory, so the tests neither read nor change a stored one. Save
// replaces the whole list, and tests set and read paths directly.
class MemoryRecentList : public responses::RecentListStore {
public:
  QStringList Load() const override { return paths; }
  void Save(const QStringList &list) override { paths = list; }
  QStringList paths;
};

// Gives each test its own directory tree, a current user, a recent list and a queue of answers for
// the file dialog. A test calls FinishedDemoBatch to get a window, queues a path in answers_,
// presses a key and then looks at questions_, boxes_ and the files. The recent list store and the
// file chooser are set globally and point into this object, so TearDown has to take them out
// again.
class BatchWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tree_.IsValid());
    ASSERT_TRUE(tree_.MakeDir(QStringLiteral("DAT/BATCHER/TMP")));
    profile::SetCurrentUserId(QStringLiteral("BATCHER"));
    ResetLinkState();
    responses::ui::SetRecentListStore(&recent_);
    previousChooser_ =
        platform::ui::SetFileChooser([this](QWidget *, const FileQuestion &question) {
          // Each question is recorded even when no answer is queued. An empty queue returns an
          // empty path, which is the same as the user cancelling, so a test must queue its answer
          // before it presses the key.
          questions_ << question;
          return answers_.isEmpty() ? QString() : answers_.takeFirst();
        });
  }
  void TearDown() override {
    // The window goes first, while the user, the recent list and the chooser it may use are still
    // in place.
    window_.reset();
    responses::ui::SetRecentListStore(nullptr);
    platform::ui::SetFileChooser(previousChooser_);
    profile::SetCurrentUserId(QString());
  }

  // A finished package-tracking batch of the first three demo packages, the window active.
  CResponseDlg &FinishedDemoBatch() {
    // Each number is noted in numbers_ in the order its reply is appended, so numbers_[i] belongs
    // to reply i. With fewer than three demo packages the batch is simply shorter, and the tests
    // that rely on three see it in their counts.
    for (std::size_t i = 0; i < 3 && i < Demo().Packages().size(); ++i) {
      const std::string &number = Demo().Packages()[i].tracking;
      numbers_ << QString::fromStdString(number);
      // A failed append is recorded but does not stop the helper, because it returns a reference
      // and ASSERT works only in functions returning void.
      EXPECT_TRUE(responses::AppendReply(QByteArray::fromStdString(number),
                                         QByteArray::fromStdString(Demo().TrackingReply(number))));
    }
    window_ = std::make_unique<CResponseDlg>(
        0, [] {}, nullptr);
    // The window is shown before the batch is finished to catch the state in between: the summary
    // button must stay disabled until FinishBatch has been called with the total.
    window_->ShowReply(-1);
    EXPECT_FALSE(Control(CResponseDlg::kSummaryButton)->isEnabled()) << "nothing to sum up yet";
    window_->FinishBatch(static_cast<int>(numbers_.size()));
    Activate(window_.get());
    return *window_;
  }
  static void Activate(QWidget *window) {
    QApplication::setActiveWindow(window);
    window->activateWindow();
    // Activation is handled through the event loop, so it runs for 20 ms to let the focus settle
    // before keys are sent.
    QTest::qWait(20);
  }
  QWidget *Control(int id) const { return platform::ui::Control(window_.get(), id); }
  // A mnemonic key; the button clicks itself a moment later.
  static void PressAlt(QWidget *window, Qt::Key key) {
    QTest::keyClick(window, key, Qt::AltModifier);
    // The wait runs the event loop until the delayed click has been carried out, so the caller can
    // check its effect right away.
    QTest::qWait(300);
  }
  static QString AccessibleName(QObject *object) {
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    // An object without an accessible interface gives an empty name, so the comparison fails
    // instead of reading through a null pointer.
    return face ? face->text(QAccessible::Name) : QString();
  }
  static QByteArray FileBytes(const QString &path) {
    // A file that cannot be read and an empty file both come back as empty bytes, so callers that
    // need the file to exist must compare with something that is not empty.
    return platform::ReadWholeFile(path).value_or(QByteArray());
  }
  QByteArray ResponseFileBytes() const { return FileBytes(responses::ResponseFileNativePath()); }

  testsupport::TempTree tree_;
  platform::ScriptedMessageBoxes boxes_;
  MemoryRecentList recent_;
  platform::ui::FileChooser previousChooser_;
  QList<FileQuestion> questions_;
  QStringList answers_;
  QStringList numbers_;
  // Declared last and so destroyed first, before the stores and scripted boxes above it.
  std::unique_ptr<CResponseDlg> window_;
};

TEST_F(BatchWindowTest, SummaryOfTheDemoBatchLeadsBackToEachReply) {
  CResponseDlg &window = FinishedDemoBatch();
  ASSERT_EQ(numbers_.size(), 3);
  responses::ui::CBatchSummaryView *summary = window.Summary();
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(AccessibleName(summary), QStringLiteral("Batch summary"));
  EXPECT_EQ(AccessibleName(Control(CResponseDlg::kReplyList)), QStringLiteral("Reply"));

  // Ctrl+Tab from the reply: the summary takes the list's place and the focus.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab,
                  Qt::ControlModifier);
  // The steps below act on the summary, so the test ends here if Ctrl+Tab did not bring it up.
  ASSERT_TRUE(window.SummaryShown());
  EXPECT_FALSE(Control(CResponseDlg::kReplyList)->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), summary);
  EXPECT_EQ(platform::ui::ControlText(&window, CResponseDlg::kSummaryButton),
            QStringLiteral("&Single Reply"));
  // Each tracking reply gives one row, so the row index is also the index into numbers_.
  ASSERT_EQ(summary->rowCount(), 3);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(summary->item(r, 0)->text(), numbers_[r]);
    EXPECT_EQ(summary->item(r, 1)->text(), responses::ParcelStatusText(summary->Rows()[r].status));
  }

  // Down and Enter: the second reply, counter and paging buttons as paging would leave them.
  QTest::keyClick(summary, Qt::Key_Down);
  QTest::keyClick(summary, Qt::Key_Return);
  EXPECT_FALSE(window.SummaryShown());
  EXPECT_TRUE(window.isVisible()) << "Enter in the summary does not close the window";
  // Indexes count from 0 and the counter from 1: Down moves from row 0 to row 1, and the counter
  // reads Current : 2. The second of three replies has a neighbour on both sides, so both paging
  // buttons are enabled.
  EXPECT_EQ(window.CurrentIndex(), 1);
  EXPECT_EQ(window.CurrentNumber(), numbers_[1].toLatin1());
  EXPECT_EQ(platform::ui::ControlText(&window, CResponseDlg::kCounter),
            QStringLiteral("Current : 2  Total : 3"));
  EXPECT_TRUE(Control(CResponseDlg::kPrevious)->isEnabled());
  EXPECT_TRUE(Control(CResponseDlg::kNext)->isEnabled());

  // Alt+S brings the summary back; a double-click on the third row shows the third reply.
  PressAlt(&window, Qt::Key_S);
  ASSERT_TRUE(window.SummaryShown());
  const QRect cell = summary->visualItemRect(summary->item(2, 0));
  QTest::mouseClick(summary->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(summary->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_FALSE(window.SummaryShown());
  EXPECT_EQ(window.CurrentIndex(), 2);
  EXPECT_EQ(window.CurrentNumber(), numbers_[2].toLatin1());
  // The third reply is the last one, so there is nothing to page forward to.
  EXPECT_FALSE(Control(CResponseDlg::kNext)->isEnabled());
}

TEST_F(BatchWindowTest, ExportCsvWritesTheSummaryWhereTheUserSaid) {
  CResponseDlg &window = FinishedDemoBatch();
  const QString path = tree_.Path(QStringLiteral("summary.csv"));
  answers_ << path;
  PressAlt(&window, Qt::Key_X);
  ASSERT_EQ(questions_.size(), 1);
  EXPECT_EQ(questions_[0].mode, FileDialogMode::Save);
  EXPECT_EQ(questions_[0].suggestedName,
            QStringLiteral("tracking-%1.csv").arg(platform::Today().toString(Qt::ISODate)));
  const QByteArray csv = FileBytes(path);
  // The file must hold exactly the bytes made from the rows on display, with nothing added or
  // converted on the way to disk.
  EXPECT_EQ(csv, responses::SummaryCsv(window.Summary()->Rows()));
  const QList<QByteArray> lines = csv.split('\n');
  ASSERT_EQ(lines.size(), 5); // header, three rows, nothing after the last CR LF
  EXPECT_TRUE(lines[0].startsWith("Number,Status,")) << lines[0].constData();
  // Data lines start at index 1, after the header. The comma right after the number also shows
  // that a plain number is written without quotes.
  for (int r = 0; r < 3; ++r)
    EXPECT_TRUE(lines[r + 1].startsWith(numbers_[r].toLatin1() + ',')) << lines[r + 1].constData();

  // A cancelled dialog writes nothing; a place that cannot be written says so.
  answers_ << QString();
  PressAlt(&window, Qt::Key_X);
  answers_ << tree_.Path(QStringLiteral("no/such/folder/summary.csv"));
  PressAlt(&window, Qt::Key_X);
  // One box for the two key presses: the cancelled dialog is silent, and only the missing folder
  // raises an error. The first export must come through both unchanged.
  ASSERT_EQ(boxes_.Shown().size(), 1);
  EXPECT_EQ(boxes_.Shown()[0].caption, QStringLiteral("Error"));
  EXPECT_EQ(FileBytes(path), csv);
}

TEST_F(BatchWindowTest, SavedBatchOpensReadOnlyAndSavesBackByteForByte) {
  CResponseDlg &window = FinishedDemoBatch();
  // Read now because the response file is deleted further down, while its bytes and the first
  // reply's lines are still needed for comparison.
  const QByteArray responseBytes = ResponseFileBytes();
  const QStringList firstReply = window.Lines();
  const QString first = tree_.Path(QStringLiteral("first.qrb"));
  const QString second = tree_.Path(QStringLiteral("second.qrb"));

  answers_ << first;
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(questions_.size(), 1);
  EXPECT_EQ(questions_[0].suggestedName, responses::DefaultSavedBatchName(0, platform::Today()));
  const QByteArray saved = FileBytes(first);
  // The fallback "none" keeps a double failure from passing: a missing file reads as empty bytes,
  // and an empty fallback would match it.
  EXPECT_EQ(saved, responses::SavedBatchBytes({0, responseBytes}).value_or("none"));
  EXPECT_EQ(recent_.paths, QStringList{first});
  ASSERT_TRUE(responses::ui::LastShownBatch().has_value());
  window_.reset();

  // The scratch file goes, as at the end of a session: the saved batch stands alone.
  ASSERT_TRUE(responses::DeleteResponseFile());
  QPointer<CResponseDlg> opened = responses::ui::OpenBatchFile(nullptr, first);
  ASSERT_FALSE(opened.isNull());
  // Takes over the window, since the QPointer only watches it and does not delete it. As a local
  // it is destroyed before TearDown removes the store and the chooser.
  std::unique_ptr<CResponseDlg> owned(opened.data());
  EXPECT_TRUE(opened->IsReadOnly());
  EXPECT_TRUE(opened->isVisible());
  // The response file is gone by now, so these lines can only come from the saved batch.
  EXPECT_EQ(opened->Lines(), firstReply);
  EXPECT_EQ(opened->Total(), 3);
  EXPECT_EQ(opened->Summary()->rowCount(), 3);
  EXPECT_TRUE(platform::ui::Control(opened, CResponseDlg::kPrint)->isEnabled());
  EXPECT_TRUE(platform::ui::Control(opened, CResponseDlg::kPrintLetter)->isEnabled())
      << "the letter dials the host as any request does";
  EXPECT_EQ(platform::ui::ControlText(opened, CResponseDlg::kCloseButton), QStringLiteral("OK"));

  // Saved again from the opened window: the same bytes, and both files on the recent list.
  Activate(opened);
  answers_ << second;
  QTest::keyClick(opened, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(questions_.size(), 2);
  // A batch opened from a file suggests that file's name, not the default name with today's date
  // used for a new one.
  EXPECT_EQ(questions_[1].suggestedName, QStringLiteral("first.qrb"));
  EXPECT_EQ(FileBytes(second), saved);
  // The newest path comes first, and first.qrb is listed once although it was both saved and
  // opened.
  EXPECT_EQ(recent_.paths, (QStringList{second, first}));
  EXPECT_TRUE(boxes_.Shown().isEmpty());
}

TEST_F(BatchWindowTest, DamagedOrForeignFileIsRefusedAndNothingIsShown) {
  const QByteArray good =
      responses::SavedBatchBytes({0, responses::ReplyEntry("1Z4A7E2W0312345677", "A REPLY")})
          .value_or(QByteArray());
  ASSERT_FALSE(good.isEmpty());
  struct Case {
    const char *what;
    QByteArray bytes;
    responses::SavedBatchError error;
  };
  // Each case spoils a copy, so good stays intact for the next one. Dropping the last byte and
  // announcing two records where one follows both count as Truncated, because in each the file
  // ends before what it promises. Putting a bar in place of the 4 keeps the length the same, so
  // the number line alone is at fault.
  const Case cases[] = {
      {"cut short", good.left(good.size() - 1), responses::SavedBatchError::Truncated},
      {"a picture", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, '\0'),
       responses::SavedBatchError::NotABatch},
      {"a wrong count", QByteArray(good).replace("RECORDS 1", "RECORDS 2"),
       responses::SavedBatchError::Truncated},
      {"a bar in a number line", QByteArray(good).replace("1Z4A", "1Z|A"),
       responses::SavedBatchError::BadRecord},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = tree_.Path(QStringLiteral("damaged.qrb"));
    ASSERT_TRUE(tree_.WriteFile(QStringLiteral("damaged.qrb"), c.bytes));
    // The path is put on the list beforehand so that its removal can be seen, and the boxes are
    // cleared so that the count of one applies to this case alone.
    recent_.paths = {path};
    boxes_.Clear();
    EXPECT_EQ(responses::ui::OpenBatchFile(nullptr, path), nullptr);
    ASSERT_EQ(boxes_.Shown().size(), 1);
    EXPECT_EQ(boxes_.Shown()[0].caption, QStringLiteral("Error"));
    // Only the end of the message is compared, which leaves the wording in front of the reason
    // free.
    EXPECT_TRUE(boxes_.Shown()[0].text.endsWith(responses::SavedBatchErrorText(c.error)))
        << boxes_.Shown()[0].text.toStdString();
    EXPECT_TRUE(recent_.paths.isEmpty()) << "a file that cannot be opened leaves the list";
    // A null result alone would not show that no window was left open, so the top-level widgets
    // are searched for a visible one.
    for (QWidget *top : QApplication::topLevelWidgets())
      EXPECT_FALSE(qobject_cast<CResponseDlg *>(top) && top->isVisible());
  }
}

} // namespace
