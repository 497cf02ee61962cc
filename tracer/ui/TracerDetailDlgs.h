#pragma once
// The tracer form's detail dialogs: each is modal, opened by a choice in one of the form's
// lists, and edits one group of the request's stores. OK is control 1, Cancel control 2;
// what a dialog stores happens as it closes, by either button.
#include "inquiries/ui/InquiryBatch.h"
#include "link/ui/LinkSession.h"
#include "platform/ui/DialogTemplate.h"
#include "tracer/TracerRequest.h"

#include <QDialog>
#include <QString>

#include <array>
#include <span>

class CTracerDlg;

// Shared frame: built from a control table, F1 opens the dialog's own help topic.
class CTracerDetailDlg : public QDialog {
  Q_OBJECT
public:
  CTracerDetailDlg(QWidget *form, tracer::TracerRequest &request);

protected:
  void Build(int dialogId, const char *caption, int cx, int cy,
             std::span<const platform::ui::ControlSpec> controls);
  tracer::TracerRequest &request_;
};

// SERVICE TYPE (1780): the package's tracking number, which Track can look up at once.
class CServiceTypeDlg : public CTracerDetailDlg {
  Q_OBJECT
public:
  static constexpr int kDialogId = 1780;
  enum ControlId { kNumberBox = 1210, kTrackButton = 170 };
  CServiceTypeDlg(CTracerDlg *form, tracer::TracerRequest &request);
  void Track();
  bool Busy() const { return session_.Busy(); }
  InquiryBatch &Batch() { return batch_; }

public slots:
  void accept() override;
  void reject() override;

private:
  CTracerDlg *form_;
  InquiryBatch batch_;
  // Its status texts go to the form's status line: no picture or status line of its own.
  hostlink::ui::LinkSession session_{this, batch_.Link(), 0, 0};
  QString number_; // what Cancel leaves: the opening text, or the number Track reduced
};

// SECOND REQUEST INQUIRY (1650): the date of the earlier request.
class CSecondRequestDlg : public CTracerDetailDlg {
  Q_OBJECT
public:
  static constexpr int kDialogId = 1650;
  enum ControlId { kMonth = 1240, kDay = 1230, kYear = 1250 };
  CSecondRequestDlg(QWidget *form, tracer::TracerRequest &request);

public slots:
  void accept() override;
  void reject() override;
  void done(int result) override;
};

// DENIAL OF SIGNATURE (1630): who denies the signature, and the delivery date.
class CDenialOfSignatureDlg : public CTracerDetailDlg {
  Q_OBJECT
public:
  static constexpr int kDialogId = 1630;
  enum ControlId { kName = 460, kPhone = 470, kMonth = 450, kDay = 440, kYear = 480 };
  static constexpr int kMinPhoneLength = 7;
  CDenialOfSignatureDlg(QWidget *form, tracer::TracerRequest &request);

public slots:
  void accept() override;
  void done(int result) override;
};

// DRIVER  RELEASE (1640): where the driver left the package, and when.
class CDriverReleaseDlg : public CTracerDetailDlg {
  Q_OBJECT
public:
  static constexpr int kDialogId = 1640;
  enum ControlId { kPlace = 710, kPhone = 570, kMonth = 590, kDay = 580, kYear = 600 };
  CDriverReleaseDlg(QWidget *form, tracer::TracerRequest &request);

public slots:
  void accept() override;
  void done(int result) override;
};

// PACKAGE ID NUMBERS (1730): five package IDs or call tags, after the response type.
class CPackageIdDlg : public CTracerDetailDlg {
  Q_OBJECT
public:
  static constexpr int kDialogId = 1730;
  static constexpr int kBoxes[5] = {860, 870, 880, 890, 900};
  CPackageIdDlg(QWidget *form, tracer::TracerRequest &request, qint16 responseType);

public slots:
  void done(int result) override;

private:
  std::array<QString, 5> &Store();
  qint16 responseType_;
};

// DAMAGE INSPECTION (1610): the contact for an inspection and what is damaged.
class CDamageInspectionDlg : public CTracerDetailDlg {
  Q_OBJECT
public:
  static constexpr int kDialogId = 1610;
  enum ControlId { kName = 530, kPhone = 540, kHours = 520, kDescription = 510 };
  CDamageInspectionDlg(QWidget *form, tracer::TracerRequest &request);

public slots:
  void done(int result) override;
};
