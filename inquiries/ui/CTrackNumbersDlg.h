#pragma once
// Package Tracking (dialog 1670) and Delivery Confirmation (dialog 1851): up to twenty
// numbers, one per line, checked and sent to the host as one batch. While the batch runs
// the box and Track are disabled and Cancel only asks the link to stop.
#include "inquiries/ui/CInquiryDlg.h"
#include "inquiries/ui/NumberBox.h"

#include <QString>

class CTrackNumbersDlg : public CInquiryDlg {
  Q_OBJECT
public:
  static constexpr int kTrackingDialogId = 1670;
  static constexpr int kControlDialogId = 1851;
  enum ControlId {
    kNumberBox = 990,
    kTrackButton = 2080,
    kLabel = -1,
  };
  // What box 990 highlights when it gains the focus.
  static constexpr int kHighlightLastLine = NumberBox::kHighlightLastLine;
  static constexpr int kCaretAtEnd = NumberBox::kAfterBatch;

  // controlNumbers chooses the delivery-confirmation variant.
  CTrackNumbersDlg(const QString &title, bool controlNumbers, QWidget *parent = nullptr);
  ~CTrackNumbersDlg() override;

  // "Tracking Number" or "Control Number".
  QString NumberKind() const;
  bool ControlNumbers() const { return controlNumbers_; }
  int HighlightRule() const;
  QString Text() const;

  // Track (2080): checks the lines, then runs the batch.
  void Track();

protected:
  void OnOpen() override;

private:
  void Build();

  QString title_;
  bool controlNumbers_;
  NumberBox *numbers_ = nullptr;
};
