/*
 * Works through the numbered slots of a batch, gets a reply for each filled one and appends it to
 * the response file. A reply remembered from earlier is tried first; otherwise the record goes to
 * the host and its answer is read back. The steps share state: the current slot selects the
 * number, and sending leaves the reply length that reading depends on, so that order is fixed. The
 * first slot that fails ends the batch, with the reason kept as a positive host code, -1 for
 * replies that stayed empty or -2 for a reply that could not be saved.
 */
#include "inquiries/InquiryRun.h"

#include "inquiries/ReplyHistory.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/TextFile.h"
#include "profile/ProfileStore.h"
#include "responses/ResponseFile.h"

namespace {

// Upper case as the host expects it; only ASCII letters change.
void UpperCaseInPlace(QByteArray &text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
}

} // namespace

// An empty result means stored, so callers test isEmpty(); otherwise it is the reason. Without a
// file of its own the run appends to the default one.
QString InquiryRun::AppendReplyOrUndo(const QByteArray &number, const QByteArray &body) const {
  QString reason;
  const bool stored = responseFile_.isEmpty()
                          ? responses::AppendReply(number, body, &reason)
                          : responses::AppendReplyTo(responseFile_, number, body, &reason);
  return stored ? QString() : reason;
}

void InquiryRun::SetNumber(int slot, const QByteArray &number) {
  if (slot >= 0 && slot < kSlotCount)
    numbers_[static_cast<size_t>(slot)] = number;
}

QByteArray InquiryRun::Number(int slot) const {
  if (slot < 0 || slot >= kSlotCount)
    return {};
  return numbers_[static_cast<size_t>(slot)];
}

// Stops at the first gap: with slots 0, 1 and 3 filled it gives 2, though Run would still ask
// about slot 3.
int InquiryRun::FilledFromStart() const {
  int total = 0;
  while (total < kSlotCount && !numbers_[static_cast<size_t>(total)].isEmpty())
    ++total;
  return total;
}

void InquiryRun::SetRun(qint16 type, qint16 subType, const QByteArray &shipperNumber) {
  type_ = type;
  subType_ = subType;
  shipperNumber_ = shipperNumber;
}

InquiryRun::Result InquiryRun::Run(qint16 type, qint16 subType, const QByteArray &shipperNumber,
                                   const StoredListener &afterStored) {
  SetRun(type, subType, shipperNumber);
  lastFailure_ = 0;
  rememberedNote_.reset();
  Result result;
  for (int index = 0; index < kSlotCount; ++index) {
    if (numbers_[static_cast<size_t>(index)].isEmpty())
      continue;
    currentSlot_ = index;
    rememberedNote_ = StoreRememberedReply();
    // Short-circuiting keeps the order: a remembered reply skips the host altogether, and
    // StoreReply runs only once SendRecord has set the reply length.
    if (!rememberedNote_ && (!SendRecord() || !StoreReply())) {
      result.allAnswered = false;
      break;
    }
    if (rememberedNote_)
      ++result.answeredFromHistory;
    ++result.stored;
    // The slot is already stored and counted here, so a listener that refuses after the last slot
    // still leaves allAnswered false.
    if (afterStored && !afterStored(index)) {
      result.allAnswered = false;
      break;
    }
  }
  return result;
}

int InquiryRun::SendRecord() {
  // A reference, so the slot itself becomes upper case and the reply is later stored and
  // remembered under that spelling.
  QByteArray &number = numbers_[static_cast<size_t>(currentSlot_)];
  UpperCaseInPlace(number);
  UpperCaseInPlace(shipperNumber_);

  const QByteArray userShipper = profile::UserProfile().ShipperNumber().toLatin1();
  const InquiryRecord record =
      BuildInquiryRecord(type_, subType_, userShipper, shipperNumber_, number);

  for (int attempt = 0; attempt < kEmptyReplyTries; ++attempt) {
    int hostStatus = 0;
    int replyLength = 0;
    const int code = link_.NSPsend(record.code, record.text, &hostStatus, &replyLength);
    // An error that keeps the link also passes here; if it came with length 0, it uses up one of
    // the tries.
    if (!ShowInquiryError(code))
      return 0;
    replyLength_ = replyLength;
    if (replyLength_ != 0)
      return 1;
    platform::Beep();
  }
  platform::ShowMessage(QStringLiteral("Invalid Response Size"), QStringLiteral("ERROR"),
                        platform::Buttons::Ok, platform::Icon::None, nullptr);
  link_.HangUp();
  lastFailure_ = -1;
  return 0;
}

int InquiryRun::StoreReply() {
  const int length = replyLength_;
  QByteArray body(length, '\0');
  // Nothing is handed out until the whole reply is there and checked; a reply that stops
  // coming ends in an error, and no part of it is kept.
  int total = 0;
  bool endOfReply = false;
  while (total < length && !endOfReply) {
    int delivered = 0;
    // Each read continues where the last one ended: for a length of 300, a first delivery of 200
    // leaves offset 200 and room for 100.
    const int code = link_.ReadReply(body.data() + total, length - total, &delivered, &endOfReply,
                                     true, kReplyWaitSeconds);
    if (!ShowInquiryError(code))
      return 0;
    total += delivered;
  }
  const QByteArray &number = numbers_[static_cast<size_t>(currentSlot_)];
  const QString failure = AppendReplyOrUndo(number, body);
  if (failure.isEmpty()) {
    // Kept in the history only once the response file has it.
    inquiries::KeepReceivedReply({type_, subType_, number, body});
    return 1;
  }
  // The line is fine, so it stays up; the batch stops, as nothing more could be kept.
  platform::ShowMessage(
      QStringLiteral("The reply for %1 could not be saved in %2: %3")
          .arg(QString::fromLatin1(numbers_[static_cast<size_t>(currentSlot_)]),
               responseFile_.isEmpty() ? responses::ResponseFilePath() : responseFile_, failure),
      QStringLiteral("ERROR"), platform::Buttons::Ok, platform::Icon::Error, link_.Owner());
  lastFailure_ = -2;
  return 0;
}

// Returning nullopt sends Run on to the host. Run tests whether a note is present, not its text,
// so an empty note still counts as answered.
std::optional<QString> InquiryRun::StoreRememberedReply() {
  inquiries::ReplyHistory *history = inquiries::InstalledReplyHistory();
  if (!answerDelivered_ || history == nullptr)
    return std::nullopt;
  QByteArray &number = numbers_[static_cast<size_t>(currentSlot_)];
  // Must precede the lookup, since replies are remembered under the upper-case number.
  UpperCaseInPlace(number);
  const std::optional<inquiries::RememberedReply> remembered = history->Delivered(number, type_);
  // A reply the response file cannot take is asked of the host, which reports that fault.
  if (!remembered || !AppendReplyOrUndo(number, remembered->body).isEmpty())
    return std::nullopt;
  link_.ReportStatus(link_.GetModemState(), remembered->note);
  return remembered->note;
}

// True means carry on, not that all went well: a positive code that keeps the link shows its box
// yet leaves lastFailure_ alone. Other positive codes are recorded, hang up and stop the batch.
bool InquiryRun::ShowInquiryError(int code) {
  if (code <= 0)
    return true;
  const QString number = QString::fromLatin1(numbers_[static_cast<size_t>(currentSlot_)]);
  link_.ShowErrorBox(
      code, link_.ErrorText(code) + QStringLiteral("\n\nNo reply was stored for %1.").arg(number),
      link_.Owner());
  if (CHostLink::KeepsLink(code))
    return true;
  lastFailure_ = code;
  link_.HangUp();
  return false;
}
