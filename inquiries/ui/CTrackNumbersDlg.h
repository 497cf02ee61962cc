#pragma once
// Package Tracking (dialog 1670) and Delivery Confirmation (dialog 1851): up to twenty
// numbers, one per line, checked and sent to the host as one batch. While the batch runs
// the box and Track are disabled and Cancel only asks the link to stop.
#include "inquiries/ui/InquiryBatch.h"

#include <QDialog>
#include <QString>

#include <array>

class CLinkStateButton;
class QPlainTextEdit;

class CTrackNumbersDlg : public QDialog {
  Q_OBJECT
public:
  static constexpr int kTrackingDialogId = 1670;
  static constexpr int kControlDialogId = 1851;
  enum ControlId {
    kNumberBox = 990,
    kTrackButton = 2080,
    kCancelButton = 2,
    kPicture = 200,
    kStatusLine = 2020,
    kLabel = -1,
  };
  // What box 990 highlights when it gains the focus.
  static constexpr int kHighlightLastLine = -1;
  static constexpr int kCaretAtEnd = -2;

  // controlNumbers chooses the delivery-confirmation variant.
  CTrackNumbersDlg(const QString &title, bool controlNumbers, QWidget *parent = nullptr);
  ~CTrackNumbersDlg() override;

  // "Tracking Number" or "Control Number".
  QString NumberKind() const;
  bool ControlNumbers() const { return controlNumbers_; }
  bool Busy() const { return busy_; }
  int HighlightRule() const { return highlightRule_; }
  QString Text() const { return text_; }
  InquiryBatch &Batch() { return batch_; }
  CLinkStateButton *Picture() const { return picture_; }

  // Track (2080): checks the lines, then runs the batch.
  void Track();

public slots:
  void reject() override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void Build();
  void HighlightOnFocus();
  void SelectLine(int line);
  bool RunBatch();
  void ReportStatusText(const QString &text);

  QString title_;
  bool controlNumbers_;
  QString text_;
  InquiryBatch batch_;
  CLinkStateButton *picture_ = nullptr;
  QPlainTextEdit *box_ = nullptr;
  bool busy_ = false;
  bool opened_ = false;
  int highlightRule_ = kHighlightLastLine;
};
