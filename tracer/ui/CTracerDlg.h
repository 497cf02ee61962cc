#pragma once
// The tracer entry form (dialog 1850), "Request For Information - On-line Tracer Entry":
// about forty fields in four groups, three lists, Send, Cancel, Clear and Fax POD. It is
// modeless and runs under the shell's private loop; it is taller and wider than its window,
// so it scrolls in pixels (vertical range 0..740) and follows the focus. It owns its link:
// Send builds the tracer record and exchanges it with the host.
#include "link/CHostLink.h"
#include "link/ui/LinkSession.h"
#include "profile/ProfileStore.h"
#include "tracer/TracerRequest.h"

#include <QDialog>
#include <QString>

class CLinkStateButton;
class QScrollBar;

class CTracerDlg : public QDialog {
  Q_OBJECT
public:
  static constexpr int kDialogId = 1850;
  enum ControlId {
    kServiceList = 1260,
    kInquiryList = 690,
    kResponseList = 1100,
    kSendButton = 2110,
    kCancelButton = 1,
    kClearButton = 190,
    kFaxButton = 660,
    kFaxLabel = 640,
    kPicture = 210,
    kStatusLine = 1200,
  };
  // Scrolling, in pixels.
  static constexpr int kVerticalRange = 740;
  static constexpr int kHorizontalRange = 560;
  static constexpr int kHorizontalPage = 280;
  static constexpr int kLine = 20;
  static constexpr int kMinimumWidth = 600;
  static constexpr int kMinimumHeight = 240;

  explicit CTracerDlg(QWidget *parent = nullptr);
  ~CTracerDlg() override;

  tracer::TracerRequest &Request() { return request_; }
  const profile::UserProfile &Profile() const { return profile_; }
  CLinkStateButton *Picture() const { return session_.Picture(); }
  QWidget *Content() const { return content_; }
  QWidget *Viewport() const { return viewport_; }
  QScrollBar *VerticalBar() const { return vertical_; }
  QScrollBar *HorizontalBar() const { return horizontal_; }

  // Copies every control into the request, and back (a control already equal is left be).
  void ReadControls();
  void WriteControls();

  // The commands.
  void Send();
  void CancelCommand();
  // Asks first; true when the request was erased.
  bool ClearRequest();
  void FaxPod();
  // Scrolls by lines until the control lies inside the window.
  void ScrollIntoView(int control);

  // Builds, sends and reports one tracer record from the request as it stands; true only
  // when the host accepted it. Send calls it once every check has passed.
  bool SubmitTracer();
  // A status text on the form's status line, shown at once (the link's, and those of the
  // service-type window's batch).
  void ShowStatus(const QString &text);

public slots:
  // Escape: closes at once, or only asks the link to stop while a tracer is being sent.
  void reject() override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void Build();
  void ConnectField(int control);
  void OnTextEdited(int control);
  void OnLeaving(int control);
  void OnListChosen(int list, int index);
  // Opens the detail dialog of a list choice: 1 OK, 0 Cancel, -1 none opened.
  int OpenDetail(int list, int index);
  bool CheckAllFields(bool withMessages);
  bool CheckPickupDate();
  bool RefuseOverflow();
  void EnableForSend(bool enabled);
  void MoveFocusAfter(int control);
  void FocusLater(int control);
  void ApplyVertical(int position);
  void ApplyHorizontal(int position);
  void OnVerticalAction(int action);
  void OnHorizontalAction(int action);
  void LayOut();
  void ShowModemState();

  tracer::TracerRequest request_;
  profile::UserProfile profile_;
  CHostLink link_{this};
  // The picture and status line lie on the scrolled form; status texts show at once.
  hostlink::ui::LinkSession session_{this, link_, kPicture, kStatusLine};
  QWidget *viewport_ = nullptr;
  QWidget *content_ = nullptr;
  QScrollBar *vertical_ = nullptr;
  QScrollBar *horizontal_ = nullptr;
  bool sendIsDefault_ = true;
  bool opened_ = false;
  bool detailOpen_ = false;
  bool sending_ = false;       // from disabling the fields for a Send until they are back
  bool toSendPending_ = false; // leaving the other information: Send takes the focus next
};
