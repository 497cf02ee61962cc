#include "app/CQrbApp.h"

#include "app/linkprofile/ProfileForLink.h"

#include "app/CMainFrame.h"
#include "app/CSplashDlg.h"
#include "app/CommandTable.h"
#include "app/LineSettings.h"
#include "app/MenuTable.h"
#include "app/OpenService.h"
#include "app/WindowPlacement.h"
#include "inquiries/ui/InquiryBatch.h"
#include "link/CHostLink.h"
#include "link/IdleHangUp.h"
#include "link/ui/CLineMonitorWnd.h"
#include "link/ui/LineHangUp.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Paths.h"
#include "profile/ProfileStore.h"
#include "profile/SessionLock.h"
#include "profile/ui/CUserIdDlg.h"
#include "profile/ui/UserCreation.h"
#include "responses/ui/BatchFiles.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <new>

namespace app {

namespace {
// Frame included; the main window takes its frame off once it is known.
constexpr QRect kMainWindowArea(0, 0, 640, 480);
} // namespace

void SetDialogColours() {
  QPalette palette = QApplication::palette();
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
    palette.setColor(role, Qt::white);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
    palette.setColor(role, Qt::black);
  QApplication::setPalette(palette, "QDialog");
}

CQrbApp::CQrbApp()
    : exitHangUp_([this] { HangUpAtExit(); }), history_([this](const QString &text) {
        if (frame_)
          frame_->ShowHistoryText(text);
      }) {
  responses::ui::SetRecentListStore(&recentBatches_);
  hostlink::SetApplicationLine(&line_);
  InstallProfileForLink();
  savedBatchTracking_ = std::make_unique<InquiryBatch>();
  CResponseDlg::SetSavedBatchTracking(savedBatchTracking_.get());
}

void CQrbApp::HangUpAtExit() {
  // Dropping the line takes 9 to 15 s: say so, and show the wait cursor meanwhile.
  platform::WaitCursor cursor;
  if (frame_ && line_.record.state >= LinkStates::Online)
    frame_->ShowBusyText(QString::fromLatin1(kHangingUpText));
  CHostLink::ExitHangUp(line_);
}

CQrbApp::~CQrbApp() {
  delete frame_.data();
  responses::ui::SetRecentListStore(nullptr);
  CResponseDlg::SetSavedBatchTracking(nullptr);
  if (&hostlink::ApplicationLine() == &line_)
    hostlink::SetApplicationLine(nullptr);
}

void CQrbApp::SetExitHangUp(std::function<void()> hangUp) {
  exitHangUp_ = std::move(hangUp);
  if (frame_)
    frame_->SetExitHangUp(exitHangUp_);
}

bool CQrbApp::InitInstance() {
  SetDialogColours();
  profile::RemoveInterruptedSaves();

  frame_ = new (std::nothrow) CMainFrame();
  if (frame_ == nullptr)
    return false;
  frame_->SetCommandHandler([this](int id) { OnCommand(id); });
  frame_->SetExitHangUp(exitHangUp_);
  frame_->SetRecentFiles(&responses::ui::RecentBatchFiles, [this](const QString &path) {
    responses::ui::OpenBatchFile(frame_, path);
  });
  frame_->setAttribute(Qt::WA_DeleteOnClose, false);
  document_.OnNewDocument();
  frame_->resize(kMainWindowArea.size());
  frame_->move(kMainWindowArea.topLeft());
  frame_->RestorePlacement();
  frame_->setWindowTitle(QString::fromLatin1(kMainTitle));
  frame_->show();
  frame_->update();
  connect(frame_, &CMainFrame::Closed, this, &CQrbApp::MainWindowClosed);
  // A session that ends, or kill, closes the program as Exit does: the line is hung up.
  terminationSignals_ = new platform::TerminationSignals(this);
  connect(terminationSignals_, &platform::TerminationSignals::Received, this, [this] {
    if (frame_)
      frame_->close();
  });
  hostlink::LineIdleTimer().SetMinutes(LoadIdleHangUpMinutes());
  idlePoll_ = new QTimer(this);
  idlePoll_->setInterval(static_cast<int>(std::max<qint64>(20, platform::RealMs(1000))));
  connect(idlePoll_, &QTimer::timeout, this, &CQrbApp::PollIdleLine);
  idlePoll_->start();

  {
    CSplashDlg splash(frame_);
    splash.ShowNow();
    platform::Sleep(kSplashMs); // blocks: nothing is processed while the panel shows
  }
  frame_->repaint();

  profile::ui::CUserIdDlg *signIn = new (std::nothrow) profile::ui::CUserIdDlg();
  if (signIn == nullptr) {
    ShowOutOfMemory();
    profile::SetSignInCancelled(true);
    QMetaObject::invokeMethod(frame_, "close", Qt::QueuedConnection);
    return true;
  }
  if (signIn->UserDirectoryCount() > 1 && signIn->exec() != QDialog::Accepted) {
    profile::SetSignInCancelled(true);
    QMetaObject::invokeMethod(frame_, "close", Qt::QueuedConnection);
  } else if (signIn->UserDirectoryCount() == 1 &&
             !profile::ui::TakeUserLock(profile::SignedInLock(), profile::CurrentUserId(),
                                        frame_)) {
    // The only user is signed in by another copy: this one ends and changes nothing.
    profile::SetSignInCancelled(true);
    exitStatus_ = kSecondCopyExitStatus;
    QMetaObject::invokeMethod(frame_, "close", Qt::QueuedConnection);
  }
  delete signIn;
  frame_->ShowUserId(profile::CurrentUserId());
  if (!profile::SignInCancelled())
    history_.Open(platform::CurrentDirectory());
  return true;
}

void CQrbApp::OnCommand(int id) {
  if (frame_ == nullptr)
    return;
  CommandContext context{*this, frame_};
  const QString userBefore = profile::CurrentUserId();
  RouteCommand(id, context);
  // The replies of one user are not another's to save.
  if (profile::CurrentUserId() != userBefore)
    responses::ui::ForgetShownBatch();
  if (frame_) // System Settings may have made another user current
    frame_->ShowUserId(profile::CurrentUserId());
}

bool CQrbApp::HangUpLine() {
  return hostlink::ui::HangUpLine([this](const QString &text) {
    if (frame_)
      frame_->ShowBusyText(text);
  });
}

void CQrbApp::PollIdleLine() {
  if (frame_ == nullptr)
    return;
  const bool up = line_.record.state >= LinkStates::Online;
  const hostlink::IdleHangUpTimer &timer = hostlink::LineIdleTimer();
  frame_->ShowLineIdleText(up ? timer.StatusText() : QString());
  // A batch waiting for its reply is busy, not idle; it notes its next request itself.
  if (up && timer.Due() && hostlink::ui::CanHangUpLine()) {
    frame_->ShowLineIdleText(QString()); // no count of 0 s while the line drops
    HangUpLine();
  }
}

hostlink::ui::CLineMonitorWnd *CQrbApp::ShowLineMonitor() {
  if (lineMonitor_.isNull()) {
    lineMonitor_ = new (std::nothrow) hostlink::ui::CLineMonitorWnd(frame_);
    if (lineMonitor_.isNull()) {
      ShowOutOfMemory();
      return nullptr;
    }
    // Beside the main window, so the session and the windows it follows both show. Its
    // frame is not known before it shows: the main window's is the best guess.
    const QSize frame = frame_->frameGeometry().size() - frame_->size();
    if (const QScreen *screen = frame_->screen())
      lineMonitor_->move(PlaceBeside(screen->availableGeometry(), frame_->frameGeometry(),
                                     lineMonitor_->size() + frame));
  }
  lineMonitor_->show();
  lineMonitor_->raise();
  lineMonitor_->activateWindow();
  return lineMonitor_;
}

history::ui::CHistoryDlg *CQrbApp::ShowHistory() {
  return history_.ShowWindow(frame_);
}

void CQrbApp::OnFileNew() {
  document_.OnNewDocument();
}

void CQrbApp::OnFileOpen() {
  responses::ui::AskAndOpenBatchFile(frame_);
}

void CQrbApp::OnFileSave() {
  responses::ui::SaveLastShownBatch(frame_);
}

void CQrbApp::OnFilePrint() {
  // The view prints nothing; a blank page would only waste paper.
  platform::Beep();
}

} // namespace app
