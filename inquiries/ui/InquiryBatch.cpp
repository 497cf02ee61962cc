#include "inquiries/ui/InquiryBatch.h"

#include "inquiries/TrackingNumber.h"
#include "platform/Desktop.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "platform/TextFile.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/InputHold.h"
#include "platform/ui/OutOfMemory.h"
#include "profile/ProfileStore.h"
#include "responses/ResponseFile.h"
#include "responses/ui/CResponseDlg.h"

#include <QApplication>
#include <QEvent>

#include <memory>
#include <new>

namespace {

int runningCount = 0;

// True when window is top or a window owned by it, at any depth.
bool IsOwnedBy(const QWidget *window, const QWidget *top) {
  for (const QWidget *w = window; w != nullptr; w = w->parentWidget())
    if (w == top)
      return true;
  return false;
}

// While a finished batch waits for its RESPONSE window to close, only that window (and
// the boxes and windows it opens, and help) takes input. A click or key on the window that started
// the batch brings the RESPONSE window back to the front with a beep. Close requests are
// held back the same way: a close box must not take a window from under the wait.
class ResponseWindowFocus : public platform::ui::InputHold {
public:
  ResponseWindowFocus(CResponseDlg *response, QWidget *startWindow)
      : response_(response), startWindow_(startWindow) {}

protected:
  bool Holds(QWidget *window, QEvent *event) override {
    const QEvent::Type type = event->type();
    if (response_.isNull())
      return false;
    // Help and the line monitor stay usable beside the wait (F1 in the RESPONSE window).
    if (IsOwnedBy(window, response_) || (window->windowFlags() & Qt::Popup) == Qt::Popup)
      return false;
    // A box or dialog opened on top of everything (by the RESPONSE window) works as usual.
    if (window == QApplication::activeModalWidget() && window != startWindow_.data() &&
        !IsOwnedBy(startWindow_, window))
      return false;
    if (!startWindow_.isNull() && IsOwnedBy(window, startWindow_) &&
        (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::Close)) {
      response_->raise();
      response_->activateWindow();
      platform::Beep();
    }
    return true;
  }

private:
  QPointer<CResponseDlg> response_;
  QPointer<QWidget> startWindow_;
};

} // namespace

InquiryBatch::InquiryBatch(QObject *owner) : link_(owner) {
  link_.SetStatusReport([this](int state, const QString &text) { ReportStatus(state, text); });
}

InquiryBatch::~InquiryBatch() {
  // A batch never outlives its window's run; drop a window a failed run left behind.
  delete response_.data();
}

void InquiryBatch::ClearNumbers() {
  run_.ClearNumbers();
}

void InquiryBatch::SetNumber(int slot, const QByteArray &number) {
  run_.SetNumber(slot, number);
}

QByteArray InquiryBatch::Number(int slot) const {
  return run_.Number(slot);
}

int InquiryBatch::RunningCount() {
  return runningCount;
}

QWidget *InquiryBatch::OwnerWidget() const {
  return qobject_cast<QWidget *>(link_.Owner());
}

int InquiryBatch::Run(qint16 type, qint16 subType, const QByteArray &shipperNumber) {
  // The line has been quiet since before the command: the first request's pause runs
  // while the RESPONSE window is being built.
  link_.NoteLineQuiet();
  ++runningCount;
  run_.SetRun(type, subType, shipperNumber);
  const int total = run_.FilledFromStart();

  responses::DeleteResponseFile();

  QWidget *startWindow = OwnerWidget();
  delete response_.data();
  response_ = new (std::nothrow) CResponseDlg(
      type, [this] { link_.RequestCancel(); }, startWindow);
  if (response_.isNull()) {
    platform::ui::ShowOutOfMemory();
    --runningCount;
    return 0;
  }
  response_->SetNestedTracking(this);
  if (startWindow != nullptr)
    startWindow->setFocus();

  if (runningCount > 1) {
    response_->BeginNestedRun();
    SetOwner(response_);
  }

  run_.SetAnswerDeliveredFromHistory(answerDelivered_);
  int shown = 0;
  const InquiryRun::Result result =
      run_.Run(type, subType, shipperNumber, [this, total, &shown](int index) {
        if (response_.isNull()) // gone with a window that owned it; nothing left to show
          return false;
        if (const std::optional<QString> &note = run_.RememberedNote())
          response_->NoteReply(shown, *note);
        ++shown;
        if (index == 0) {
          if (link_.Owner() != response_.data() && OwnerWidget() != nullptr)
            platform::ui::EnableControl(OwnerWidget(), 2, false);
          response_->ShowReply(-1);
          SetOwner(response_);
        }
        response_->SetCounterText(QStringLiteral("Sending %1 of %2").arg(index + 2).arg(total));
        return true;
      });
  const bool allAnswered = result.allAnswered;
  const int stored = result.stored;
  answeredFromHistory_ = result.answeredFromHistory;

  if (!response_.isNull()) {
    response_->ShowLinkOnline();
    ReportStatus(link_.GetModemState(), QString());
    lastFinishedTotal_ = stored;
    response_->FinishBatch(stored);
    // A batch that stopped part-way keeps the replies already shown: the user pages
    // through them as after a batch that ended.
    if (!allAnswered && stored > 0)
      response_->ReportStatus(QStringLiteral("Stopped after %1 of %2").arg(stored).arg(total));
    if (allAnswered || (stored > 0 && response_->isVisible()))
      WaitForResponseWindowClosed(startWindow);
  }

  delete response_.data();
  --runningCount;
  return allAnswered ? 1 : 0;
}

void InquiryBatch::WaitForResponseWindowClosed(QWidget *startWindow) {
  ResponseWindowFocus focus(response_, startWindow);
  while (!response_.isNull() && response_->IsAlive() && response_->isVisible())
    platform::WaitForEvents(20);
}

int InquiryBatch::SendRecord() {
  return run_.SendRecord();
}

int InquiryBatch::StoreReply() {
  return run_.StoreReply();
}

void InquiryBatch::ReportStatus(int, const QString &text) {
  if (text.isEmpty())
    return;
  if (!response_.isNull())
    response_->ReportStatus(text);
  if (statusListener_)
    statusListener_(text);
}

bool InquiryBatch::TrackPackage(CResponseDlg *owner, const QString &trackingNumber) {
  std::unique_ptr<InquiryBatch> nested(new (std::nothrow) InquiryBatch(owner));
  if (!nested) {
    platform::ShowMessage(QStringLiteral("System out of Memory"));
    return false;
  }
  nested->SetNumber(0, trackingNumber.toLatin1());
  if (!IsValidTrackingNumber(QStringView(trackingNumber)))
    return false;
  // The nested run replaces the response file; this window still pages through its own
  // replies afterwards, so they are put back once the nested window is gone.
  const QString path = responses::ResponseFileNativePath();
  const std::optional<QByteArray> ownReplies = platform::ReadWholeFile(path);
  nested->Run(kTrackingInquiry, 0, QByteArray());
  if (ownReplies && !path.isEmpty())
    platform::WriteFileAtomically(path, *ownReplies);
  return true;
}
