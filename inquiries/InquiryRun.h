#pragma once
// The window-free part of an inquiry batch: up to twenty numbers sent one after another
// over one link, each as one fixed-format record, each reply appended to the response
// file. The tracking windows' batch and the command-line tracker both run batches through
// it, so the records, the response file and the messages are the same for both. Boxes go
// through the message-box seam with the link's owner as their window.
#include "inquiries/InquiryRecord.h"
#include "link/CHostLink.h"

#include <QByteArray>

#include <array>
#include <functional>
#include <optional>

class InquiryRun {
public:
  static constexpr int kSlotCount = 20;
  // Tries of one inquiry that may come back without text before the batch gives up.
  static constexpr int kEmptyReplyTries = 4;
  static constexpr int kReplyWaitSeconds = 120;

  explicit InquiryRun(CHostLink &link) : link_(link) {}

  void ClearNumbers() { numbers_.fill(QByteArray()); }
  void SetNumber(int slot, const QByteArray &number);
  QByteArray Number(int slot) const;
  // Slots from the first that are filled, up to the first empty one.
  int FilledFromStart() const;

  // Called after each stored reply with its slot; false stops the batch there.
  using StoredListener = std::function<bool(int slot)>;

  struct Result {
    int stored = 0;
    int answeredFromHistory = 0; // of stored
    bool allAnswered = true;
  };
  // Sends every filled slot in order with the inquiry type, sub-type (type 3 only) and
  // shipper number (types 2 and 3); stops at the first inquiry that fails. The response
  // file is not emptied first: the caller decides.
  Result Run(qint16 type, qint16 subType, const QByteArray &shipperNumber,
             const StoredListener &afterStored = {});

  // Steps of Run for the current slot: 1 or 0.
  int SendRecord();
  int StoreReply();

  int CurrentSlot() const { return currentSlot_; }
  void SetCurrentSlot(int slot) { currentSlot_ = slot; }
  qint16 Type() const { return type_; }
  int ReplyLength() const { return replyLength_; }
  void SetRun(qint16 type, qint16 subType, const QByteArray &shipperNumber);

  // The link's error box for code, naming the number of the current slot; hangs up unless
  // the code keeps the link. True to go on.
  bool ShowInquiryError(int code);
  // The last link code that ended a batch (0 when none did).
  int LastFailureCode() const { return lastFailure_; }

  // The native file the replies are appended to in place of the user's response file (a
  // line of its own among several); empty for the user's.
  void SetResponseFile(const QString &nativePath) { responseFile_ = nativePath; }
  const QString &ResponseFile() const { return responseFile_; }

  // Numbers whose latest history entry says delivered are answered from it, without a call.
  void SetAnswerDeliveredFromHistory(bool on) { answerDelivered_ = on; }
  // How the reply stored last is marked when it came from the history; empty when it came
  // from the host.
  const std::optional<QString> &RememberedNote() const { return rememberedNote_; }

private:
  CHostLink &link_;
  std::array<QByteArray, kSlotCount> numbers_{};
  int currentSlot_ = 0;
  QByteArray shipperNumber_;
  qint16 type_ = kTrackingInquiry;
  qint16 subType_ = 0;
  int replyLength_ = 0;
  int lastFailure_ = 0;
  bool answerDelivered_ = false;
  QString responseFile_;
  std::optional<QString> rememberedNote_;

  // Stores the current slot's delivered reply from the history; its note, or empty when the
  // host must be asked.
  std::optional<QString> StoreRememberedReply();
  // Appends one record to the response file: empty on success, else why it failed.
  QString AppendReplyOrUndo(const QByteArray &number, const QByteArray &body) const;
};
