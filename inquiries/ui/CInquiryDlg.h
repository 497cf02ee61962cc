#pragma once
// The frame the entry dialogs share (Package Tracking, Delivery Confirmation, Reference
// Number Tracking, Shipment Tracking): an embedded batch, the link-state picture (200), the
// status line (2020), F1 help, and the way a batch is run. While it runs the dialog's entry
// controls and Track are disabled, Cancel is the default button and only asks the link to
// stop; afterwards everything is enabled again and the status line tells the link state.
// What was typed into a window that is closed after a failed batch is kept until the
// program ends and comes back when a window of the same kind opens.
#include "inquiries/ui/InquiryBatch.h"
#include "link/ui/LinkSession.h"

#include <QByteArray>
#include <QDialog>
#include <QList>

#include <initializer_list>

class CLinkStateButton;

class CInquiryDlg : public QDialog {
  Q_OBJECT
public:
  enum FrameControl {
    kCancelButton = 2,
    kPicture = 200,
    kStatusLine = 2020,
    // Beneath the dialog's own controls and after them in the Tab order.
    kHistoryOption = 2330,
  };

  ~CInquiryDlg() override;

  bool Busy() const { return session_.Busy(); }
  InquiryBatch &Batch() { return batch_; }
  CLinkStateButton *Picture() const { return session_.Picture(); }

public slots:
  // Cancel, Escape and the close box: closes the idle dialog; while a batch runs, only sets
  // the batch's cancel flag.
  void reject() override;

protected:
  explicit CInquiryDlg(QWidget *parent);

  // The dialog's own opening steps, run once when it is first shown.
  virtual void OnOpen() = 0;
  void showEvent(QShowEvent *event) override;

  // After the controls are built: attaches the picture, routes the batch's status texts
  // to the status line, and makes F1 open the topic of dialog helpDialogId (0: none). A
  // status text marks the picture for repainting unless markPicture is false.
  void SetUpFrame(int helpDialogId, bool markPicture = true);
  // Adds the check box "Answer delivered numbers from &history" under the dialog's own
  // controls, the dialog growing to hold it. It is off at first, and enabled only when the
  // program keeps a tracking history; while it is checked, numbers whose latest entry
  // says delivered are answered from the history without a call.
  void AddHistoryOption();
  // "Modem On-Line" or "Modem Off-Line".
  void ShowLinkOnline();
  // Runs the batch with the given controls disabled meanwhile; true when every inquiry
  // was answered.
  bool RunBatch(qint16 type, qint16 subType, const QByteArray &shipperNumber,
                std::initializer_list<int> disabledControls);
  // After a batch: the focus goes to Cancel, then, once pending events are handled, to box,
  // so that the box highlights by its rule.
  void FocusBoxAfterBatch(int box);

private:
  void KeepEntries();
  void RestoreEntries();

  InquiryBatch batch_;
  hostlink::ui::LinkSession session_{this, batch_.Link(), kPicture, kStatusLine};
  QList<int> entryControls_;   // the text boxes a batch disables
  bool failedEntries_ = false; // the boxes hold what a failed batch was sent
  bool opened_ = false;
};
