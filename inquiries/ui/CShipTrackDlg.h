#pragma once
// Shipment Tracking (dialog 1710): one multi-package shipment, named by the shipper number
// with a tracking number, a reference number, or a pickup record number and its line
// number. Each Track sends a batch of one shipment inquiry with the key kind as sub-type.
#include "inquiries/ui/CInquiryDlg.h"

class CShipTrackDlg : public CInquiryDlg {
  Q_OBJECT
public:
  static constexpr int kDialogId = 1710;
  enum ControlId {
    kByTracking = 1000,
    kByReference = 1010,
    kByPickupRecord = 1020,
    kShipperBox = 1280,
    kKeyLabel = 1990,
    kKeyBox = 1450,
    kLineLabel = 2000,
    kLineBox = 720,
    kTrackButton = 2080,
  };

  explicit CShipTrackDlg(QWidget *parent = nullptr);
  ~CShipTrackDlg() override;

  // 0 tracking number, 1 reference number, 2 pickup record number.
  qint16 KeyKind() const { return keyKind_; }
  // Chooses a key kind as its radio button does.
  void ChooseKeyKind(qint16 kind);

  // Track (2080): checks the input, then runs the batch.
  void Track();

protected:
  void OnOpen() override;

private:
  void AdvanceAfterChange(int changedBox);

  qint16 keyKind_ = 0;
};
