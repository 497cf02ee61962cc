#pragma once
// A line worker on a host line of its own (by default the program's): it asks each batch it is
// given through the inquiry run the tracking windows use, so the records sent and the response file
// written are theirs, and reads the replies back from that file: the user's response file, or
// one of the line's own when several lines run at once.
#include "inquiries/InquiryRun.h"
#include "link/CHostLink.h"
#include "track/TrackScheduler.h"

#include <QByteArray>

#include <functional>

namespace track {

class LinkWorker : public CHostLink, public LineWorker {
public:
  // responseFile: the native path of the line's own response file; empty for the user's.
  LinkWorker(qint16 type, qint16 subType, QByteArray shipperNumber,
             hostlink::Line &line = hostlink::ApplicationLine(), const QString &responseFile = {});

  void AskBatch(const QList<Ask> &batch, Done done) override;

  // Checked at every wait turn of the link: true asks the link to cancel what it waits for.
  void SetInterruptTest(std::function<bool()> interrupted) {
    interrupted_ = std::move(interrupted);
  }
  // Called with each status text of the link (dialling, logging on).
  void SetStatusListener(std::function<void(const QString &)> listener) {
    statusListener_ = std::move(listener);
  }
  // Numbers whose latest history entry says delivered are answered from the installed
  // history without a call.
  void SetAnswerDeliveredFromHistory(bool on) { run_.SetAnswerDeliveredFromHistory(on); }

  // The link code that ended the last failed batch (-1 four empty replies, -2 a reply that
  // could not be stored), 0 when none failed.
  int FailureCode() const { return failure_; }
  // The link's text for that code ("no reply" for the program's own codes).
  QString FailureText() const;

private:
  // Each status of the link: checks for an interrupt, hands the text on.
  void TakeStatus(const QString &text);
  InquiryRun run_{*this};
  qint16 type_;
  qint16 subType_;
  QByteArray shipperNumber_;
  int failure_ = 0;
  std::function<bool()> interrupted_;
  std::function<void(const QString &)> statusListener_;
};

} // namespace track
