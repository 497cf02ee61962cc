#include "inquiries/ui/InquiryBatch.h"

#include "inquiries/TrackingNumber.h"
#include "platform/Desktop.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "platform/TextFile.h"
#include "platform/ui/BesideDialogs.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ProfileStore.h"
#include "responses/ResponseFile.h"
#include "responses/ui/CResponseDlg.h"

#include <QApplication>
#include <QEvent>
#include <QFile>

#include <cerrno>
#include <memory>
#include <new>

namespace {

int runningCount = 0;

// Appends one record to the response file. A write that fails part-way is cut back, so the
// records stored before stay whole. Empty on success, else why it failed.
QString AppendReplyOrUndo(const QByteArray &number, const QByteArray &body) {
  const QString path = responses::ResponseFileNativePath();
  if (path.isEmpty())
    return QStringLiteral("no user is signed in");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
    return file.errorString();
  const qint64 before = file.size();
  const QByteArray entry = responses::ReplyEntry(number, body);
  errno = 0;
  if (file.write(entry) == entry.size())
    return QString();
  // The system's reason (a full disk, a file that may not grow), not the device's summary.
  const int error = errno;
  const QString reason = error != 0 ? qt_error_string(error) : file.errorString();
  file.close();
  QFile::resize(path, before);
  return reason;
}

// Upper case as the host expects it; only ASCII letters change.
void UpperCaseInPlace(QByteArray &text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
}

bool IsInputEvent(QEvent::Type type) {
  switch (type) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove:
  case QEvent::Wheel:
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::Shortcut:
  case QEvent::ShortcutOverride:
  case QEvent::ContextMenu:
    return true;
  default:
    return false;
  }
}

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
class ResponseWindowFocus : public QObject {
public:
  ResponseWindowFocus(CResponseDlg *response, QWidget *startWindow)
      : response_(response), startWindow_(startWindow) {
    qApp->installEventFilter(this);
  }
  ~ResponseWindowFocus() override { qApp->removeEventFilter(this); }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    const QEvent::Type type = event->type();
    const bool closing = type == QEvent::Close;
    if ((!closing && !IsInputEvent(type)) || !watched->isWidgetType() || response_.isNull())
      return false;
    const QWidget *window = static_cast<QWidget *>(watched)->window();
    // Help and the line monitor stay usable beside the wait (F1 in the RESPONSE window).
    if (IsOwnedBy(window, response_) || (window->windowFlags() & Qt::Popup) == Qt::Popup ||
        platform::ui::BesideDialogs::Keeps(window))
      return false;
    // A box or dialog opened on top of everything (by the RESPONSE window) works as usual.
    if (window == QApplication::activeModalWidget() && window != startWindow_.data() &&
        !IsOwnedBy(startWindow_, window))
      return false;
    // A close event left accepted closes the window even when it is not delivered.
    if (closing)
      event->ignore();
    if (!startWindow_.isNull() && IsOwnedBy(window, startWindow_) &&
        (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || closing)) {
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

InquiryBatch::InquiryBatch(QObject *owner) : CHostLink(owner) {}

InquiryBatch::~InquiryBatch() {
  // A batch never outlives its window's run; drop a window a failed run left behind.
  delete response_.data();
}

void InquiryBatch::ClearNumbers() {
  numbers_.fill(QByteArray());
}

void InquiryBatch::SetNumber(int slot, const QByteArray &number) {
  if (slot >= 0 && slot < kSlotCount)
    numbers_[static_cast<size_t>(slot)] = number;
}

QByteArray InquiryBatch::Number(int slot) const {
  if (slot < 0 || slot >= kSlotCount)
    return {};
  return numbers_[static_cast<size_t>(slot)];
}

int InquiryBatch::RunningCount() {
  return runningCount;
}

QWidget *InquiryBatch::OwnerWidget() const {
  return qobject_cast<QWidget *>(Owner());
}

int InquiryBatch::Run(qint16 type, qint16 subType, const QByteArray &shipperNumber) {
  ++runningCount;
  type_ = type;
  subType_ = subType;
  shipperNumber_ = shipperNumber;

  int total = 0;
  while (total < kSlotCount && !numbers_[static_cast<size_t>(total)].isEmpty())
    ++total;

  responses::DeleteResponseFile();

  QWidget *startWindow = OwnerWidget();
  delete response_.data();
  response_ = new (std::nothrow) CResponseDlg(
      type, [this] { RequestCancel(); }, startWindow);
  if (response_.isNull()) {
    platform::ShowMessage(QStringLiteral(" System out of Memory "));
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

  bool allAnswered = true;
  int stored = 0;
  for (int index = 0; index < kSlotCount; ++index) {
    if (numbers_[static_cast<size_t>(index)].isEmpty())
      continue;
    currentSlot_ = index;
    if (!SendRecord() || !StoreReply()) {
      allAnswered = false;
      break;
    }
    ++stored;
    if (response_.isNull()) { // gone with a window that owned it; nothing left to show
      allAnswered = false;
      break;
    }
    if (index == 0) {
      if (Owner() != response_.data() && OwnerWidget() != nullptr)
        platform::ui::EnableControl(OwnerWidget(), 2, false);
      response_->ShowReply(-1);
      SetOwner(response_);
    }
    response_->SetCounterText(QStringLiteral("Sending %1 of %2").arg(index + 2).arg(total));
  }

  if (!response_.isNull()) {
    response_->ShowLinkOnline();
    ReportStatus(GetModemState(), QString());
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
  QByteArray &number = numbers_[static_cast<size_t>(currentSlot_)];
  UpperCaseInPlace(number);
  UpperCaseInPlace(shipperNumber_);

  const QByteArray userShipper = profile::UserProfile().ShipperNumber().toLatin1();
  const InquiryRecord record =
      BuildInquiryRecord(type_, subType_, userShipper, shipperNumber_, number);

  for (int attempt = 0; attempt < kEmptyReplyTries; ++attempt) {
    int hostStatus = 0;
    int replyLength = 0;
    const int code = NSPsend(record.code, record.text, &hostStatus, &replyLength);
    if (!ShowInquiryError(code))
      return 0;
    replyLength_ = replyLength;
    if (replyLength_ != 0)
      return 1;
    platform::Beep();
  }
  platform::ShowMessage(QStringLiteral("Invalid Response Size"), QStringLiteral("ERROR"),
                        platform::Buttons::Ok, platform::Icon::None, nullptr);
  HangUp();
  return 0;
}

int InquiryBatch::StoreReply() {
  const int length = replyLength_;
  QByteArray body(length, '\0');
  int delivered = 0;
  bool endOfReply = false;
  const int code = ReadReply(body.data(), length, &delivered, &endOfReply, true, kReplyWaitSeconds);
  if (!ShowInquiryError(code))
    return 0;
  // A reply cut short hands out nothing for the whole length; keep the part that arrived
  // and leave zero bytes where text is missing.
  const int waiting = ReceivedCount() - ReadPosition();
  if (delivered == 0 && !endOfReply && waiting > 0 && waiting < length) {
    const int more = ReadReply(body.data(), waiting, &delivered, &endOfReply, true, 0);
    if (!ShowInquiryError(more))
      return 0;
  }
  const QString failure = AppendReplyOrUndo(numbers_[static_cast<size_t>(currentSlot_)], body);
  if (failure.isEmpty())
    return 1;
  // The line is fine, so it stays up; the batch stops, as nothing more could be kept.
  platform::ShowMessage(QStringLiteral("The reply for %1 could not be saved in %2: %3")
                            .arg(QString::fromLatin1(numbers_[static_cast<size_t>(currentSlot_)]),
                                 responses::ResponseFilePath(), failure),
                        QStringLiteral("ERROR"), platform::Buttons::Ok, platform::Icon::Error,
                        Owner());
  return 0;
}

bool InquiryBatch::ShowInquiryError(int code) {
  if (code <= 0)
    return true;
  const QString number = QString::fromLatin1(numbers_[static_cast<size_t>(currentSlot_)]);
  ShowErrorBox(code,
               ErrorText(code) + QStringLiteral("\n\nNo reply was stored for %1.").arg(number),
               Owner());
  if (KeepsLink(code))
    return true;
  HangUp();
  return false;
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
