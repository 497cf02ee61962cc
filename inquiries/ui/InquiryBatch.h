#pragma once
// The batch of the tracking windows, with the link it sends through. The owner fills up
// to twenty number slots and calls Run: each number goes to the host as one fixed-format
// record, each reply is appended to the response file, and a RESPONSE window shows the
// replies while the rest are still being sent. After a batch in which every inquiry was
// answered, Run keeps the RESPONSE window in front until the user closes it. A batch that
// stops part-way (a fatal link error, a Cancel, a reply that cannot be saved) does the
// same with the replies stored before; when none was stored it ends at once.
//
// The batch lives with its window, but Run creates and waits on a window of its own, so
// it sits beside the dialogs rather than with the window-free logic.
#include "inquiries/InquiryRecord.h"
#include "inquiries/InquiryRun.h"
#include "link/CHostLink.h"
#include "responses/ui/CResponseDlg.h"
#include "responses/ui/NestedTracking.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class InquiryBatch : public NestedTracking {
public:
  static constexpr int kSlotCount = InquiryRun::kSlotCount;
  static constexpr int kEmptyReplyTries = InquiryRun::kEmptyReplyTries;
  static constexpr int kReplyWaitSeconds = InquiryRun::kReplyWaitSeconds;

  explicit InquiryBatch(QObject *owner = nullptr);
  ~InquiryBatch() override;

  CHostLink &Link() { return link_; }
  // Asks the link to stop what it waits for (Cancel while the batch runs).
  void RequestCancel() { link_.RequestCancel(); }
  // The window the link's waits let events through to.
  void SetOwner(QObject *owner) { link_.SetOwner(owner); }

  // The number slots; empty slots are skipped.
  void ClearNumbers();
  void SetNumber(int slot, const QByteArray &number);
  QByteArray Number(int slot) const;

  // Sends every filled slot with the inquiry type, sub-type (type 3 only) and shipper
  // number (types 2 and 3). 1 when every inquiry was answered and stored, else 0.
  int Run(qint16 type, qint16 subType, const QByteArray &shipperNumber);

  // Steps of Run for the current slot: 1 or 0.
  int SendRecord();
  int StoreReply();

  // The link's status: a non-empty text goes to the RESPONSE window's status line (its
  // picture repainted at once) and then to the status listener, if any.
  void ReportStatus(int state, const QString &text);
  // The entry dialog's own part of a status report (its status line and picture).
  void SetStatusListener(std::function<void(const QString &)> listener) {
    statusListener_ = std::move(listener);
  }

  // A double-click on a shipment line of this batch's RESPONSE window.
  bool TrackPackage(CResponseDlg *owner, const QString &trackingNumber) override;

  // Numbers whose latest history entry says delivered are answered from the history, without
  // a call, and marked as such in the RESPONSE window. Off unless the window turns it on.
  void SetAnswerDeliveredFromHistory(bool on) { answerDelivered_ = on; }
  // How many replies of the last run came from the history.
  int AnsweredFromHistory() const { return answeredFromHistory_; }

  // Runs in progress in the process (nested runs count each).
  static int RunningCount();

  // --- what the tests read
  CResponseDlg *ResponseWindow() const { return response_.data(); }
  int CurrentSlot() const { return run_.CurrentSlot(); }
  qint16 InquiryTypeOfRun() const { return run_.Type(); }
  int CurrentReplyLength() const { return run_.ReplyLength(); }
  // The count handed to the RESPONSE window when the last run finished (-1 before).
  int LastFinishedTotal() const { return lastFinishedTotal_; }

private:
  QWidget *OwnerWidget() const;
  void WaitForResponseWindowClosed(QWidget *startWindow);

  CHostLink link_;
  InquiryRun run_{link_};
  int lastFinishedTotal_ = -1;
  bool answerDelivered_ = false;
  int answeredFromHistory_ = 0;
  QPointer<CResponseDlg> response_;
  std::function<void(const QString &)> statusListener_;
};
