// The tracking history as a clerk meets it: replies of real batches against qrb-hostsim kept
// as they come in, Ctrl+H to find them again, a delivered number answered without a call,
// and a history server that goes away in the middle of a batch.
#include "AppFixture.h"
#include "app/CMainFrame.h"
#include "app/CQrbApp.h"
#include "app/CommandTable.h"
#include "app/HistoryService.h"
#include "history/ui/CHistoryDlg.h"
#include "inquiries/ui/CTrackNumbersDlg.h"
#include "platform/SystemProfile.h"
#include "platform/TextFile.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialog.h"
#include "responses/ReplyLayout.h"
#include "responses/ResponseFile.h"
#include "responses/ui/CResponseDlg.h"
#include "tests/inquiries/HostSimInstallation.h"
#include "tests/support/user/PostgresServer.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableWidget>

namespace {

using history::ui::CHistoryDlg;
using inquirytest::HostSimInstallation;
using platform::ui::Control;
using platform::ui::ControlAs;
using platform::ui::ControlText;

// Hidden windows are left out because a closed window can stay in Qt's list until it is deleted.
// The order is Qt's own, so callers check that there is exactly one before taking the first.
template <class T> QList<T *> VisibleWindows() {
  QList<T *> windows;
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *window = qobject_cast<T *>(widget); window && window->isVisible())
      windows << window;
  return windows;
}

const QByteArray kDelivered = "1Z4A7E2W0312345677";
const QByteArray kInTransit = "1Z9X0R5V0318877662";
// Unlike the other two it does not start with "1Z", so a search for that prefix leaves it out.
const QByteArray kNakamura = "A1234567895";

// Types numbers into a fresh Package Tracking window, ticks the history option when asked
// (Tab from the last of the window's own controls, Space), presses Track and closes the
// RESPONSE window once the batch is done. The status line of each reply shown, in order.
QStringList TrackAndPage(const QList<QByteArray> &numbers, bool fromHistory, QString *failure) {
  // *failure is written only when something goes wrong, so the caller passes an empty string and
  // checks it after the call. The lines returned mean nothing once it is set.
  CTrackNumbersDlg dlg(QStringLiteral("Package Tracking"), false);
  dlg.show();
  QApplication::setActiveWindow(&dlg);
  auto *box = ControlAs<QPlainTextEdit>(&dlg, CTrackNumbersDlg::kNumberBox);
  box->setFocus();
  // Return goes between the numbers and not after the last, so the box holds one number a line
  // with no empty line at the end.
  for (int i = 0; i < numbers.size(); ++i) {
    if (i > 0)
      QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QString::fromLatin1(numbers[i]));
  }
  if (fromHistory) {
    // Track, Cancel, then the option: the window's own order comes first.
    for (int i = 0; i < 3; ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Checked before Space is pressed, so that a changed Tab order is reported instead of pressing
    // some other control.
    if (QApplication::focusWidget() != Control(&dlg, CInquiryDlg::kHistoryOption)) {
      *failure = "the option is not third after the number box in the Tab order";
      return {};
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  }
  QStringList statusLines;
  QElapsedTimer clock;
  clock.start();
  // The poller has to exist before Track is clicked. The lines are returned straight after the
  // click, so the whole batch must run inside it, and paging and closing the RESPONSE window can
  // only happen from this callback. It returns false while there is nothing to do yet and true
  // once it has finished.
  inquirytest::Poller poller([&] {
    CResponseDlg *response = dlg.Batch().ResponseWindow();
    // After 30 seconds the batch is cancelled and its window closed, so that the click can return
    // and the test fails with a message instead of hanging.
    if (clock.elapsed() > 30000) {
      *failure = "the batch did not finish";
      dlg.Batch().RequestCancel();
      if (response)
        response->close();
      return true;
    }
    // The close button reading "OK" is the sign that the batch is over. A total of 0 means that
    // there is no reply to page through yet.
    if (response == nullptr || response->Total() == 0 ||
        ControlText(response, CResponseDlg::kCloseButton) != QStringLiteral("OK"))
      return false;
    QApplication::setActiveWindow(response);
    // The status line is read before Next is clicked, so line i belongs to reply i, provided the
    // window starts at the first reply. With two replies Next is clicked twice, the second time
    // after the last line has been read.
    for (int i = 0; i < response->Total(); ++i) {
      statusLines << ControlText(response, CResponseDlg::kStatusLine);
      QTest::mouseClick(ControlAs<QPushButton>(response, CResponseDlg::kNext), Qt::LeftButton);
    }
    QTest::keyClick(response, Qt::Key_Escape);
    return true;
  });
  QTest::mouseClick(ControlAs<QPushButton>(&dlg, CTrackNumbersDlg::kTrackButton), Qt::LeftButton);
  return statusLines;
}

// The same two numbers are tracked twice: the first batch fills the history from the host's
// replies, the second may answer from it. Only the delivered number qualifies, because the status
// of a parcel in transit can still change.
TEST_F(AppFixture, RepliesOfABatchAreKeptAndADeliveredOneIsAnsweredFromTheHistoryNextTime) {
  HostSimInstallation install;
  ASSERT_TRUE(install.Start()) << qPrintable(install.Error());
  platform::ScriptedMessageBoxes boxes;
  QStringList reports;
  // The list is declared before the service whose callback refers to it, so it is destroyed after
  // the service.
  app::HistoryService service([&reports](const QString &text) { reports << text; });
  service.Open(install.Directory());
  ASSERT_NE(service.Store(), nullptr) << qPrintable(reports.join("; "));

  QString failure;
  TrackAndPage({kDelivered, kInTransit}, false, &failure);
  ASSERT_TRUE(failure.isEmpty()) << qPrintable(failure);
  // Copied now because the second batch writes its replies again, and the two results are compared
  // byte for byte below.
  const QByteArray firstFile = install.ResponseFile();
  const std::optional<QList<history::HistoryEntry>> kept = service.Store()->Search({});
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->size(), 2);
  // Newest first; each entry's record is its record in the response file, byte for byte.
  for (int k = 0; k < 2; ++k) {
    // The search lists newest first while the response file follows the order asked, so 1 - k
    // pairs them: record 0 goes with (*kept)[1], the delivered number, and record 1 with
    // (*kept)[0].
    const history::HistoryEntry entry = *service.Store()->Entry((*kept)[1 - k].id);
    const std::optional<responses::ResponseRecord> record = responses::FindRecord(firstFile, k);
    ASSERT_TRUE(record);
    EXPECT_EQ(entry.number, record->number);
    EXPECT_EQ(entry.record, responses::ReplyEntry(record->number, record->body));
    EXPECT_EQ(entry.userId, inquirytest::kUserId);
    EXPECT_EQ(entry.kind, history::kPackageTracking);
  }
  EXPECT_EQ((*kept)[1].status, "Delivered");
  EXPECT_EQ((*kept)[0].status, "In transit");

  const QStringList lines = TrackAndPage({kDelivered, kInTransit}, true, &failure);
  ASSERT_TRUE(failure.isEmpty()) << qPrintable(failure);
  ASSERT_EQ(lines.size(), 2);
  // A reply taken from the history says so in its status line; the one fetched from the host keeps
  // the usual text.
  EXPECT_TRUE(lines[0].startsWith("Delivered: from the history of ")) << qPrintable(lines[0]);
  EXPECT_EQ(lines[1], "Inquiries Completed");
  EXPECT_EQ(install.ResponseFile(), firstFile) << "the same replies, in the same order";
  // Only the parcel still in transit was asked for again.
  const std::optional<QList<history::HistoryEntry>> after = service.Store()->Search({});
  ASSERT_TRUE(after);
  // Two entries from the first batch and one from the second: the reply answered from the history
  // is not kept a second time.
  ASSERT_EQ(after->size(), 3);
  EXPECT_EQ(after->first().number, kInTransit);
  EXPECT_TRUE(reports.isEmpty()) << qPrintable(reports.join("; "));
  EXPECT_TRUE(boxes.Shown().isEmpty()) << qPrintable(boxes.Texts().join("; "));
}

// Hands replies on to the program's history, and stops the history's server after the first.
class ServerStopper : public inquiries::ReplyHistory {
public:
  // Holds references only, so the service and the server must outlive it.
  ServerStopper(app::HistoryService &service, testsupport::PostgresServer &server)
      : service_(service), server_(server) {}
  void Keep(const inquiries::ReceivedReply &reply) override {
    // The order matters: the first reply is stored while the server still runs, and the later ones
    // meet a server that is gone.
    service_.Keep(reply);
    server_.Stop();
  }
  std::optional<inquiries::RememberedReply> Delivered(const QByteArray &, int) override {
    // Remembers nothing, so every number is put to the host.
    return std::nullopt;
  }

private:
  app::HistoryService &service_;
  testsupport::PostgresServer &server_;
};

TEST_F(AppFixture, AHistoryServerThatGoesAwayMidBatchIsToldOnceAndTheBatchGoesOn) {
  QRB_REQUIRE_POSTGRES();
  testsupport::PostgresServer server;
  ASSERT_TRUE(server.Start()) << qPrintable(server.Error());
  HostSimInstallation install;
  ASSERT_TRUE(install.Start()) << qPrintable(install.Error());
  const history::HistorySettings settings = server.Settings();
  // Written before the service is opened, since these settings are what lead it to this server.
  // Only the path of the password file goes in, not the password.
  ASSERT_TRUE(platform::WriteFileAtomically(
      platform::ProgramSettingsPath(),
      "[History]\nHost=" + settings.host.toUtf8() + "\nUser=" + settings.user.toUtf8() +
          "\nDatabase=postgres\nPasswordFile=" + settings.passwordFile.toUtf8() + "\n"));
  platform::ScriptedMessageBoxes boxes;
  QStringList reports;
  app::HistoryService service([&reports](const QString &text) { reports << text; });
  service.Open(install.Directory());
  ASSERT_NE(service.Store(), nullptr) << qPrintable(reports.join("; "));
  ServerStopper stopper(service, server);
  // Put in place after the service is open, so that replies pass through the stopper on their way
  // to it.
  inquiries::SetReplyHistory(&stopper);

  QString failure;
  const QStringList lines = TrackAndPage({kDelivered, kInTransit, kNakamura}, false, &failure);
  // Taken back before the assertions: a failed ASSERT returns from the test at once, and the
  // program would be left pointing at a destroyed stopper.
  inquiries::SetReplyHistory(nullptr);
  ASSERT_TRUE(failure.isEmpty()) << qPrintable(failure);
  EXPECT_EQ(lines.size(), 3);
  // Index 2 is the third and last number, so the batch reached its end although the server was
  // gone after the first reply.
  EXPECT_EQ(responses::FindRecord(install.ResponseFile(), 2)->number, kNakamura);
  // Two replies arrive after the server has stopped, yet there is a single report, and no message
  // box to hold up the batch.
  ASSERT_EQ(reports.size(), 1) << qPrintable(reports.join("; "));
  EXPECT_TRUE(reports[0].contains(settings.host)) << qPrintable(reports[0]);
  EXPECT_TRUE(reports[0].contains("without the history")) << qPrintable(reports[0]);
  EXPECT_TRUE(boxes.Shown().isEmpty()) << qPrintable(boxes.Texts().join("; "));

  // Started again so that a store of the test's own, opened with the settings taken earlier, can
  // show what really reached the database.
  ASSERT_TRUE(server.Start());
  QString error;
  std::unique_ptr<history::HistoryStore> store = history::HistoryStore::Open(settings, &error);
  ASSERT_NE(store, nullptr) << qPrintable(error);
  const std::optional<QList<history::HistoryEntry>> kept = store->Search({});
  ASSERT_TRUE(kept);
  // Just the reply kept before the stop is there; the two that followed have not been written
  // afterwards.
  ASSERT_EQ(kept->size(), 1);
  EXPECT_EQ(kept->first().number, kDelivered);
}

TEST_F(AppFixture, CtrlHFindsKeptRepliesAndOpensOneReadOnly) {
  // The user is set before any reply is kept, because the user ID is stored with the entry and
  // comes back as the last column of the CSV file.
  MakeUser(QStringLiteral("NCLERK"));
  profile::SetCurrentUserId(QStringLiteral("NCLERK"));
  platform::ScriptedMessageBoxes boxes;
  app::CQrbApp program;
  app::CMainFrame frame;
  app::CommandContext context{program, &frame};
  frame.SetCommandHandler([&context](int id) { app::RouteCommand(id, context); });
  frame.show();
  QApplication::setActiveWindow(&frame);
  program.History().Open(tree.Path());
  ASSERT_NE(program.History().Store(), nullptr);
  // One row of the tracking layout (its first character is not shown).
  const QByteArray delivered = QByteArray(" STATUS : DELIVERED").leftJustified(79, ' ');
  // All three get the same delivered text, so kInTransit too has the status Delivered in this
  // test.
  for (const QByteArray &number : {kDelivered, kInTransit, kNakamura})
    program.History().Keep({history::kPackageTracking, 0, number, delivered});

  QTest::keyClick(&frame, Qt::Key_H, Qt::ControlModifier);
  const QList<CHistoryDlg *> windows = VisibleWindows<CHistoryDlg>();
  ASSERT_EQ(windows.size(), 1);
  CHistoryDlg *window = windows.first();
  QApplication::setActiveWindow(window);
  EXPECT_EQ(window->Table()->rowCount(), 3) << "it opens with the newest entries";
  // What a screen reader calls the boxes and the table.
  const std::pair<int, const char *> names[] = {{CHistoryDlg::kNumberBox, "Number starts:"},
                                                {CHistoryDlg::kUserBox, "User ID:"},
                                                {CHistoryDlg::kFromBox, "From:"},
                                                {CHistoryDlg::kToBox, "To:"},
                                                {CHistoryDlg::kStatusBox, "Status:"},
                                                {CHistoryDlg::kTable, "History entries"},
                                                {CHistoryDlg::kFoundLine, "Entries found"}};
  for (const auto &[id, name] : names)
    EXPECT_EQ(Control(window, id)->accessibleName(), name) << id;

  // The keyboard path through the window, from the number box.
  const QList<int> order = {CHistoryDlg::kNumberBox,    CHistoryDlg::kUserBox,
                            CHistoryDlg::kFromBox,      CHistoryDlg::kToBox,
                            CHistoryDlg::kStatusBox,    CHistoryDlg::kSearchButton,
                            CHistoryDlg::kTable,        CHistoryDlg::kOpenButton,
                            CHistoryDlg::kExportButton, CHistoryDlg::kCloseButton};
  platform::ui::FocusControl(window, CHistoryDlg::kNumberBox);
  // Focus is checked before each Tab, so an extra stop between two controls fails as well as a
  // wrong order. Tab must also leave the table, not step from cell to cell, for the Open button to
  // follow it.
  for (int id : order) {
    EXPECT_EQ(QApplication::focusWidget(), Control(window, id)) << id;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }

  // A bad date is refused and gets the focus.
  platform::ui::FocusControl(window, CHistoryDlg::kFromBox);
  // The shape is right but there is no month 13, so the date itself must be checked and not just
  // its pattern.
  QTest::keyClicks(QApplication::focusWidget(), "2026-13-01");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(boxes.Shown().size(), 1);
  EXPECT_TRUE(boxes.Texts().first().contains("YYYY-MM-DD"));
  EXPECT_EQ(QApplication::focusWidget(), Control(window, CHistoryDlg::kFromBox));
  // Emptied again, or the bad date would also stop the next search.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);

  platform::ui::FocusControl(window, CHistoryDlg::kNumberBox);
  // Lower case must find numbers stored with "1Z". Of the three entries, kNakamura begins with "A"
  // and drops out, which leaves 2.
  QTest::keyClicks(QApplication::focusWidget(), "1z");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(window->Table()->rowCount(), 2);
  EXPECT_EQ(ControlText(window, CHistoryDlg::kFoundLine), "2 found");

  // Sorted by number, the delivered one comes first; Enter opens it read only.
  window->Table()->sortItems(CHistoryDlg::kNumberColumn, Qt::AscendingOrder);
  window->Table()->setFocus();
  // The third character decides the order: "1Z4..." comes before "1Z9...", so row 0 holds
  // kDelivered. Enter acts on the current cell, so it is set first.
  window->Table()->setCurrentCell(0, 0);
  QTest::keyClick(window->Table(), Qt::Key_Return);
  const QList<CResponseDlg *> responses = VisibleWindows<CResponseDlg>();
  ASSERT_EQ(responses.size(), 1);
  CResponseDlg *response = responses.first();
  EXPECT_TRUE(response->IsReadOnly());
  EXPECT_EQ(response->CurrentNumber(), kDelivered);
  // The expected lines are laid out from the very bytes handed to Keep, so the store must give the
  // record back with its padding intact.
  EXPECT_EQ(response->Lines(),
            responses::LayoutReply(responses::ReplyKind::Tracking, kDelivered, delivered).lines);
  EXPECT_TRUE(response->windowTitle().startsWith("RESPONSE - " + kDelivered + " "));
  response->close();

  // Export CSV writes what was found.
  const QString csvPath = tree.Path("found.csv");
  // Answers the file dialog with a fixed path. The callback refers to a local variable, so the
  // previous chooser is put back as soon as the export is done.
  const platform::ui::FileChooser previous = platform::ui::SetFileChooser(
      [&](QWidget *, const platform::ui::FileQuestion &) { return csvPath; });
  QApplication::setActiveWindow(window);
  QTest::mouseClick(ControlAs<QPushButton>(window, CHistoryDlg::kExportButton), Qt::LeftButton);
  platform::ui::SetFileChooser(previous);
  // A missing file becomes one empty row and fails the size check. Rows end in CR LF, so splitting
  // at LF leaves the CR on each and an empty piece after the last: a heading and two entries give
  // four pieces.
  const QList<QByteArray> rows = platform::ReadWholeFile(csvPath).value_or("").split('\n');
  ASSERT_GE(rows.size(), 3);
  EXPECT_EQ(rows[0], "Number,Status,Date,Time,Place,Signed by,Kind,Asked,User ID\r");
  // The export follows the search, newest first, and not the order the table was sorted into:
  // kInTransit was kept after kDelivered and so comes before it.
  EXPECT_TRUE(rows[1].startsWith(kInTransit + ",Delivered,")) << rows[1].constData();
  EXPECT_TRUE(rows[1].contains(",Package Tracking,")) << rows[1].constData();
  EXPECT_TRUE(rows[1].endsWith(",NCLERK\r")) << rows[1].constData();
  window->close();
}

} // namespace
