#pragma once
// The RESPONSE window (dialog 1750): the replies of one inquiry batch, one at a time, read
// back from the response file, with the signature image drawn under the text.
//
// Life of the window: the batch creates it hidden, calls ShowReply(-1) after the first
// reply (which shows it, button 2 reading "Cancel"), writes its progress with
// SetCounterText and ReportStatus, calls FinishBatch when the last inquiry is done and then
// waits while IsAlive() and the window is visible. A window closed by the user schedules
// its own deletion (hold it in a QPointer); one still open when the batch ends is deleted
// by the batch.
#include "responses/ReplyLayout.h"
#include "responses/SavedBatch.h"
#include "responses/T4Decoder.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class CLinkStateButton;
class NestedTracking;
class QListWidget;

namespace responses::ui {
class CBatchSummaryView;
}

namespace platform {
class PrintDevice;
}

class CResponseDlg : public QDialog {
  Q_OBJECT
public:
  static constexpr int kDialogId = 1750;
  static constexpr unsigned long kHelpContext = 0x20000 + kDialogId; // 0x206D6
  enum ControlId {
    kReplyList = 730,
    kPrevious = 980,
    kNext = 970,
    kPrint = 57607,
    kPrintLetter = 2060,
    kCloseButton = 2,
    kSignatureLabel = 1400,
    kSignatureBox = 1390,
    kPicture = 200,
    kCounter = 960,
    kStatusLabel = 1440,
    kStatusLine = 950,
    // The batch as a whole, in a row of their own under the window's own controls.
    kSummaryButton = 2064,
    kSaveBatchButton = 2066,
    kExportButton = 2068,
  };

  // inquiryType: 0 package tracking, 1 delivery confirmation, 2 reference numbers,
  // 3 shipment tracking. requestCancel sets the owning batch's cancel flag. The window is
  // placed at the top-left corner of owner's client area and stays hidden.
  CResponseDlg(int inquiryType, std::function<void()> requestCancel, QWidget *owner);
  ~CResponseDlg() override;

  // A saved batch, read only: its replies come from the batch, not the response file; no
  // link is used (Print Letter and the shipment double-click stay off), Print and Save as
  // PDF work. Shown at once; deletes itself when closed.
  static CResponseDlg *OpenSaved(const responses::SavedBatch &batch, const QString &fileName,
                                 QWidget *owner);

  // Shows record `index` of the response file in the layout of the inquiry type; -1 is the
  // first display of a batch (shows the window, button 2 "Cancel"). False when the reply
  // has a signature section that yields no image ("No Image Available" was shown).
  bool ShowReply(int index);
  // The batch is done: total replies are stored.
  void FinishBatch(int total);

  // A nested batch reuses the window: shown, button 2 "Cancel", Previous and Next off,
  // list empty.
  void BeginNestedRun();
  // The counter line (960), which the batch fills while it runs.
  void SetCounterText(const QString &text);
  // A progress text of the batch: the status line (950) and an immediate repaint of the
  // picture. An empty text changes nothing.
  void ReportStatus(const QString &text);
  // "Modem On-Line" or "Modem Off-Line" in the status line.
  void ShowLinkOnline();

  // A reply the batch took from the tracking history instead of the host: its note shows in
  // the status line whenever that reply is shown after the batch.
  void NoteReply(int index, const QString &note);
  QString NoteOf(int index) const { return notes_.value(index); }

  // Installs what a double-click on a shipment line runs (not owned; may be null).
  void SetNestedTracking(NestedTracking *nested) { nested_ = nested; }
  // What a saved batch's window tracks a listed package with (not owned; null: nothing).
  static void SetSavedBatchTracking(NestedTracking *tracking);

  // Draws the held image with its origin at (x0, y0) on the printer, or into the signature
  // box at (0, 0) when printer is null. False when the drawing did not complete.
  bool DrawSignature(platform::PrintDevice *printer, int x0, int y0);

  // --- what printing and the tests read
  bool IsAlive() const { return alive_; }
  int InquiryType() const { return inquiryType_; }
  int CurrentIndex() const { return currentIndex_; }
  int Total() const { return total_; }
  QByteArray CurrentNumber() const { return currentNumber_; }
  QStringList Lines() const;
  bool HasSignature() const { return signature_.has_value(); }
  const std::optional<responses::T4Drawing> &Signature() const { return signature_; }
  const QImage &SignatureBitmap() const { return signatureBitmap_; }
  // The numbers of the batch whose replies say delivered, in batch order.
  const QList<QByteArray> &DeliveredNumbers() const { return deliveredNumbers_; }
  // False after a truncated image until the user moves with Previous or Next.
  bool RedrawEnabled() const { return redrawEnabled_; }
  CLinkStateButton *Picture() const { return picture_; }
  bool IsReadOnly() const { return savedBytes_.has_value(); }
  // The summary of the finished batch and whether it is shown in place of the reply.
  responses::ui::CBatchSummaryView *Summary() const { return summary_; }
  bool SummaryShown() const;
  // Summary and single reply change places (the Summary button, Alt+S, Ctrl+Tab).
  void ToggleSummary();

signals:
  // Print (57607) and Print Letter (2060) were pressed.
  void PrintRequested();
  void PrintLetterRequested();

public slots:
  void reject() override; // button 2, Escape
  void accept() override; // Enter on the default button 2

protected:
  void closeEvent(QCloseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void moveEvent(QMoveEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool ReceiveSignature(const QByteArray &section);
  void DiscardSignature();
  void FitListAboveSignature(bool signatureShown);
  void OnPrevious();
  void OnNext();
  void OnListDoubleClicked();
  void ButtonTwo();
  void SetCounter();
  // Ctrl+C: the selected reply lines (all when none is selected), or the text of a box
  // that has the focus; copied lines end without blanks.
  void CopySelection();
  void CopyFrom(QWidget *focus);
  void KeepLayoutWhenResized(QSize opening);
  void SetRedraw(bool on);
  void PaintSignature(QPainter &painter);
  bool BatchRunning() const;
  void BuildBatchControls();
  void ShowSummary(bool shown);
  void GoToReply(int index);
  void SaveBatch();
  void ExportSummary();

  int inquiryType_;
  responses::ReplyKind kind_;
  std::function<void()> requestCancel_;
  int currentIndex_ = 0;
  int total_ = 0;
  QByteArray currentNumber_;
  std::optional<responses::T4Drawing> signature_;
  QImage signatureBitmap_; // every scan line: what Copy Image and Save as PNG give
  QList<QByteArray> deliveredNumbers_;
  bool alive_ = true;
  bool redrawEnabled_ = true;
  QListWidget *list_ = nullptr;
  QRect fullListGeometry_;
  QWidget *signatureCanvas_ = nullptr;
  CLinkStateButton *picture_ = nullptr;
  NestedTracking *nested_ = nullptr;
  static NestedTracking *savedBatchTracking;
  QSize openingSize_;
  QHash<QWidget *, QRect> openingGeometry_;
  responses::ui::CBatchSummaryView *summary_ = nullptr;
  // The finished batch as it is kept and saved: the response file's bytes at the end of the
  // batch, or the saved batch's for a read-only window.
  std::optional<responses::SavedBatch> batch_;
  std::optional<QByteArray> savedBytes_;
  QString savedName_;
  bool signatureShownUnderSummary_ = false;
  QHash<int, QString> notes_;
  void ShowNoteOrCompleted();
};
