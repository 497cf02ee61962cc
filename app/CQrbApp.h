#pragma once
// The application object: start-up (white dialogs, main window, start-up panel, sign-in)
// and the command table's own handlers.
#include "app/CMainFrame.h"
#include "app/CQrbDoc.h"
#include "app/HistoryService.h"
#include "app/RecentBatchStore.h"
#include "link/Line.h"
#include "platform/TerminationSignals.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class InquiryBatch;

class QTimer;

namespace hostlink::ui {
class CLineMonitorWnd;
}

namespace app {

// The exit status of a copy refused because its only user is signed in elsewhere
// (sysexits' "temporary failure": it may start once the other copy has ended).
inline constexpr int kSecondCopyExitStatus = 75;

// The status text while the line is dropped at exit.
inline constexpr const char *kHangingUpText = "Hanging up the modem...";

class CQrbApp : public QObject {
  Q_OBJECT
public:
  CQrbApp();
  ~CQrbApp() override;

  // The start-up steps; true when the message loop should run (a cancelled sign-in has
  // then posted the close of the main window).
  bool InitInstance();

  CMainFrame *MainFrame() const { return frame_; }
  // What the program ends with: 0, or kSecondCopyExitStatus.
  int ExitStatus() const { return exitStatus_; }
  CQrbDoc &Document() { return document_; }
  // Runs the command table entry of id.
  void OnCommand(int id);

  // The framework's document commands. The document is empty: New and Print do nothing; Open
  // and Save work on saved batches of replies (Open asks for a file, Save As saves the batch
  // the RESPONSE window showed last).
  void OnFileNew();
  void OnFileOpen();
  void OnFileSave();
  void OnFilePrint();

  // The link's hang-up at close; the default hangs up a line still on line.
  void SetExitHangUp(std::function<void()> hangUp);

  // Hang Up: the link's hang-up, its texts in the status bar; false (nothing done) when
  // the line is not up or a link operation is running.
  bool HangUpLine();
  // Once a second: the idle line's time left in the status bar, and its hang-up when due.
  void PollIdleLine();
  // The line monitor, made on first use and shown in front.
  hostlink::ui::CLineMonitorWnd *ShowLineMonitor();
  // File > History: the History window, made on first use and shown in front.
  history::ui::CHistoryDlg *ShowHistory();
  HistoryService &History() { return history_; }
  // The line the application's windows talk to the host over.
  hostlink::Line &Line() { return line_; }

signals:
  // The main window has closed: the program ends.
  void MainWindowClosed();

private:
  // The default exit hang-up: the link's, with the wait cursor and a status text.
  void HangUpAtExit();

  hostlink::Line line_; // first: it outlives every window and link
  QPointer<CMainFrame> frame_;
  CQrbDoc document_;
  std::function<void()> exitHangUp_;
  RecentBatchStore recentBatches_;
  QPointer<hostlink::ui::CLineMonitorWnd> lineMonitor_;
  QTimer *idlePoll_ = nullptr;
  HistoryService history_;
  platform::TerminationSignals *terminationSignals_ = nullptr;
  int exitStatus_ = 0;
  // Tracks the packages listed in an opened saved batch.
  std::unique_ptr<InquiryBatch> savedBatchTracking_;
};

// Dialog backgrounds white, dialog text black, for every dialog and message box.
void SetDialogColours();

} // namespace app
