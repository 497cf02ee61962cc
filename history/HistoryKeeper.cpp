/*
 * Links the inquiry batches to the history store. Open installs the keeper as their reply history
 * only when a store could be opened; Keep then turns each received reply into an entry and records
 * it, and Delivered answers from a stored delivery. Without a store both do nothing. failing_ and
 * toldNotice_ remember what the user has been told, so a lasting failure is reported once.
 */
#include "history/HistoryKeeper.h"

#include "inquiries/InquiryRecord.h"
#include "inquiries/TransitRequest.h"
#include "profile/ProfileStore.h"
#include "responses/ResponseFile.h"

#include <QDateTime>

namespace history {

// The batches and the history number the kinds of inquiry alike.
static_assert(int{kTrackingInquiry} == kPackageTracking &&
              int{kControlInquiry} == kDeliveryConfirmation &&
              int{kReferenceInquiry} == kReferenceTracking &&
              int{kShipmentInquiry} == kShipmentTracking &&
              inquiries::kTimeInTransitReply == kTimeInTransit);

HistoryKeeper::HistoryKeeper(std::function<void(const QString &)> report)
    : report_(std::move(report)) {}

HistoryKeeper::~HistoryKeeper() {
  // Another keeper may have been installed since, so only this one's own registration is cleared.
  if (inquiries::InstalledReplyHistory() == this)
    inquiries::SetReplyHistory(nullptr);
}

void HistoryKeeper::Open(const QString &installDir) {
  QString error;
  QString notice;
  store_ = OpenFromSettings(installDir, &error, &notice);
  // No store and no error text means the history is switched off.
  unavailable_ = store_ ? QString()
                 : error.isEmpty()
                     ? QStringLiteral("No history is kept ([History] Enabled=0 in velantra.ini).")
                     : error + QStringLiteral(" Tracking works without a history.");
  failing_ = false;
  inquiries::SetReplyHistory(store_ ? this : nullptr);
  toldNotice_ = notice;
  if (!notice.isEmpty())
    report_(notice);
  else if (!error.isEmpty())
    report_(unavailable_);
}

// Needs an open store; Keep calls it only after checking for one. A later success clears failing_,
// so a new failure is told again.
void HistoryKeeper::ReportFailure() {
  if (failing_)
    return;
  failing_ = true;
  report_(store_->LastError() + QStringLiteral(" Tracking goes on without the history."));
}

void HistoryKeeper::Keep(const inquiries::ReceivedReply &reply) {
  if (!store_)
    return;
  HistoryEntry entry = EntryForReply(reply.kind, reply.subType, reply.number, reply.body,
                                     profile::CurrentUserId(), QDateTime::currentDateTime());
  // EntryForReply leaves the status of this kind empty, so the caption of the interpreted reply
  // stands in for it.
  if (reply.kind == inquiries::kTimeInTransitReply)
    entry.status = inquiries::InterpretTransitReply(reply.body).caption;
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

std::optional<inquiries::RememberedReply> HistoryKeeper::Delivered(const QByteArray &number,
                                                                   int kind) {
  if (!store_)
    return std::nullopt;
  const std::optional<HistoryEntry> entry = store_->DeliveredFor(number, kind);
  if (!entry)
    return std::nullopt;
  // The entry holds the reply in response-file form, so the body is taken out as its first record.
  const std::optional<responses::ResponseRecord> record = responses::FindRecord(entry->record, 0);
  if (!record)
    return std::nullopt;
  return inquiries::RememberedReply{
      record->body,
      QStringLiteral("Delivered: from the history of %1")
          .arg(entry->askedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))};
}

} // namespace history
