#pragma once
// Reference Number Tracking (dialog 1680): up to twenty reference numbers, one per line,
// with the shipper number they were shipped under. Each goes to the host with the "3S"
// prefix as one inquiry of a batch.
#include "inquiries/ui/CInquiryDlg.h"
#include "inquiries/ui/NumberBox.h"

class CRefTrackDlg : public CInquiryDlg {
  Q_OBJECT
public:
  static constexpr int kDialogId = 1680;
  enum ControlId {
    kReferenceBox = 1510,
    kShipperBox = 1280,
    kTrackButton = 2080,
  };

  explicit CRefTrackDlg(QWidget *parent = nullptr);
  ~CRefTrackDlg() override;

  int HighlightRule() const;
  QString Text() const;

  // Track (2080): checks the shipper number and the lines, then runs the batch.
  void Track();

protected:
  void OnOpen() override;

private:
  NumberBox *references_ = nullptr;
};
