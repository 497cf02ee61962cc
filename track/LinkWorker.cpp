/*
 * Turns a batch of numbers into answers: AskBatch loads them into run_, which writes the replies
 * to a response file, then reads that file back record by record and hands the outcome to done.
 * Status reports from the link double as the moments to test for an interrupt.
 */
#include "track/LinkWorker.h"

#include "platform/TextFile.h"
#include "responses/ResponseFile.h"

#include <QFile>

namespace track {

LinkWorker::LinkWorker(qint16 type, qint16 subType, QByteArray shipperNumber, hostlink::Line &line,
                       const QString &responseFile)
    : CHostLink(nullptr, line), type_(type), subType_(subType),
      shipperNumber_(std::move(shipperNumber)) {
  run_.SetResponseFile(responseFile);
  SetStatusReport([this](int, const QString &text) { TakeStatus(text); });
}

QString LinkWorker::FailureText() const {
  return failure_ > 0 ? ErrorText(failure_).simplified() : QStringLiteral("no reply");
}

void LinkWorker::TakeStatus(const QString &text) {
  // Tested before the text is looked at, so an empty status can cancel too; once a cancel is
  // requested the test is not called again.
  if (interrupted_ && !CancelRequested() && interrupted_())
    RequestCancel();
  if (!text.isEmpty() && statusListener_)
    statusListener_(text);
}

void LinkWorker::AskBatch(const QList<Ask> &batch, Done done) {
  // Each batch starts a response file of its own, as each window's batch does.
  const QString ownFile = run_.ResponseFile();
  // Removing the old file keeps records of an earlier batch from being read as answers to this
  // one.
  if (ownFile.isEmpty())
    responses::DeleteResponseFile();
  else
    QFile::remove(ownFile);
  run_.ClearNumbers();
  for (int slot = 0; slot < batch.size() && slot < InquiryRun::kSlotCount; ++slot)
    run_.SetNumber(slot, batch[slot].number);
  BatchOutcome outcome;
  if (!CancelRequested()) {
    QList<bool> fromHistory;
    const InquiryRun::Result result =
        run_.Run(type_, subType_, shipperNumber_, [this, &fromHistory](int) {
          fromHistory << run_.RememberedNote().has_value();
          return true;
        });
    outcome.lineFailed = !result.allAnswered;
    failure_ = result.allAnswered ? 0 : run_.LastFailureCode();
    const QString path = ownFile.isEmpty() ? responses::ResponseFileNativePath() : ownFile;
    const std::optional<QByteArray> bytes =
        path.isEmpty() ? std::nullopt : platform::ReadWholeFile(path);
    // With 5 numbers asked and 3 stored, records 0 to 2 become answers. A record that cannot be
    // found ends the loop, so the answers stay an unbroken run from the batch's start.
    for (int k = 0; k < result.stored && k < batch.size(); ++k) {
      const std::optional<responses::ResponseRecord> record =
          bytes ? responses::FindRecord(*bytes, k) : std::nullopt;
      if (!record)
        break;
      outcome.answers << Answer{batch[k].index, batch[k].number, true, record->body,
                                fromHistory.value(k)};
    }
  } else {
    outcome.lineFailed = true;
  }
  // Called before AskBatch returns, on both paths; LineThread's callback depends on this, as it
  // holds its own done by reference.
  done(std::move(outcome));
}

} // namespace track
