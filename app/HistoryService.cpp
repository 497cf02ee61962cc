#include "app/HistoryService.h"

#include "history/ui/CHistoryDlg.h"
#include "inquiries/InquiryRecord.h"
#include "inquiries/TransitRequest.h"
#include "platform/MessageBox.h"
#include "profile/ProfileStore.h"
#include "responses/ResponseFile.h"

#include <QDateTime>

#include <new>

namespace app {

// The windows and the history number the kinds of inquiry alike.
static_assert(int{kTrackingInquiry} == history::kPackageTracking &&
              int{kControlInquiry} == history::kDeliveryConfirmation &&
              int{kReferenceInquiry} == history::kReferenceTracking &&
              int{kShipmentInquiry} == history::kShipmentTracking &&
              inquiries::kTimeInTransitReply == history::kTimeInTransit);

HistoryService::HistoryService(std::function<void(const QString &)> report)
    : report_(std::move(report)) {}

HistoryService::~HistoryService() {
  delete window_.data();
  if (inquiries::InstalledReplyHistory() == this)
    inquiries::SetReplyHistory(nullptr);
}

void HistoryService::Open(const QString &installDir) {
  QString error;
  QString notice;
  store_ = history::OpenFromSettings(installDir, &error, &notice);
  unavailable_ = store_ ? QString()
                 : error.isEmpty()
                     ? QStringLiteral("No history is kept ([History] Enabled=0 in velantra.ini).")
                     : error + QStringLiteral(" Tracking works without a history.");
  inquiries::SetReplyHistory(store_ ? this : nullptr);
  toldNotice_ = notice;
  if (!notice.isEmpty())
    report_(notice);
  else if (!error.isEmpty())
    report_(unavailable_);
}

void HistoryService::ReportFailure() {
  if (failing_)
    return;
  failing_ = true;
  report_(store_->LastError() + QStringLiteral(" Tracking goes on without the history."));
}

void HistoryService::Keep(const inquiries::ReceivedReply &reply) {
  if (!store_)
    return;
  history::HistoryEntry entry =
      history::EntryForReply(reply.kind, reply.subType, reply.number, reply.body,
                             profile::CurrentUserId(), QDateTime::currentDateTime());
  if (reply.kind == inquiries::kTimeInTransitReply)
    entry.status = transit::InterpretTransitReply(reply.body).caption;
  const bool kept = store_->Record(entry);
  // A file found damaged while writing was set aside: say so once.
  if (store_->Notice() != toldNotice_) {
    toldNotice_ = store_->Notice();
    report_(toldNotice_);
  }
  if (kept)
    failing_ = false;
  else
    ReportFailure();
}

std::optional<inquiries::RememberedReply> HistoryService::Delivered(const QByteArray &number,
                                                                    int kind) {
  if (!store_)
    return std::nullopt;
  const std::optional<history::HistoryEntry> entry = store_->DeliveredFor(number, kind);
  if (!entry)
    return std::nullopt;
  const std::optional<responses::ResponseRecord> record = responses::FindRecord(entry->record, 0);
  if (!record)
    return std::nullopt;
  return inquiries::RememberedReply{
      record->body,
      QStringLiteral("Delivered: from the history of %1")
          .arg(entry->askedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))};
}

history::ui::CHistoryDlg *HistoryService::ShowWindow(QWidget *owner) {
  if (window_.isNull()) {
    window_ = new (std::nothrow) history::ui::CHistoryDlg(
        store_.get(), unavailable_,
        [](const history::HistoryEntry &entry, QWidget *parent) {
          // A time-in-transit answer is shown as its window showed it.
          const std::optional<responses::ResponseRecord> record =
              responses::FindRecord(entry.record, 0);
          const transit::TransitAnswer answer =
              transit::InterpretTransitReply(record ? record->body : QByteArray());
          platform::ShowMessage(answer.text, answer.caption, platform::Buttons::Ok,
                                platform::Icon::None, parent);
        },
        owner);
    if (window_.isNull())
      return nullptr;
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  return window_;
}

} // namespace app
