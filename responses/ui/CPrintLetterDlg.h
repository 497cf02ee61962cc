#pragma once
// Print Letter (dialog 1740): asks the host for the delivery details of one package with a
// "PT24" request and prints the proof-of-delivery letter from the answer. The dialog needs
// no input: it starts when it opens, shows the link's progress and closes itself when the
// job is done. Until then Cancel, Escape and the close box only ask the link to stop.
#include "link/CHostLink.h"
#include "link/ui/LinkSession.h"
#include "profile/ProfileStore.h"
#include "responses/PodLetter.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CLinkStateButton;

class CPrintLetterDlg : public QDialog {
  Q_OBJECT
public:
  static constexpr int kDialogId = 1740;
  static constexpr unsigned long kHelpContext = 0x20000 + kDialogId;
  static constexpr int kReplyWaitSeconds = 120;
  enum ControlId {
    kCancelButton = 197,
    kPicture = 200,
    kStatusLine = 2020,
  };

  // The letter for trackingNumber; with a pdfPath it goes to that PDF file instead of the
  // default printer.
  CPrintLetterDlg(QWidget *owner, const QByteArray &trackingNumber, const QString &pdfPath = {});
  // Letters for every number as one job (one PDF): each is asked of the host in turn; a
  // number without a letter is listed in one box at the end and does not stop the others.
  CPrintLetterDlg(QWidget *owner, const QList<QByteArray> &trackingNumbers,
                  const QString &pdfPath = {});
  ~CPrintLetterDlg() override;

  // The numbers of a job for several that got no letter, each with why.
  const QStringList &Missed() const { return missed_; }
  // How the job ended; nothing while it runs or when the exchange failed.
  std::optional<responses::LetterOutcome> Outcome() const { return outcome_; }
  CLinkStateButton *Picture() const { return session_.Picture(); }

public slots:
  void reject() override; // Escape and the close box: the same as Cancel

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override; // F1: this window's help

private:
  void RunJob();
  void RunJobForAll();
  // The reply of an accepted request; nothing when the exchange failed (shown already).
  std::optional<QByteArray> RequestDeliveryDetails();

  QByteArray trackingNumber_;
  QList<QByteArray> allNumbers_;
  QStringList missed_;
  QString pdfPath_;
  profile::UserProfile profile_;
  CHostLink link_{this};
  // Busy from the start until the job is done.
  hostlink::ui::LinkSession session_{this, link_, kPicture, kStatusLine};
  bool started_ = false;
  std::optional<responses::LetterOutcome> outcome_;
};
