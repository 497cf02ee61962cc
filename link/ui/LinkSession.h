#pragma once
// What every window that talks to the host shares about its link: the link-state
// picture, the status line, the busy flag, and the way Cancel, Escape and the close box
// behave while a link operation runs (they only ask the link to stop; the window stays
// until the operation has ended). The window owns its link and its session.
#include <QPointer>
#include <QString>

class CHostLink;
class CLinkStateButton;
class QCloseEvent;
class QWidget;

namespace hostlink::ui {

// What a status text does to the picture.
enum class PictureRefresh {
  Mark,  // marked for repainting: drawn with the window's next paint
  None,  // left as it is
  AtOnce // shown and repainted at once, and the window updated (a form that scrolls)
};

class LinkSession {
public:
  // The picture and the status line are controls pictureControl and statusControl of the
  // window.
  LinkSession(QWidget *window, CHostLink &link, int pictureControl, int statusControl);
  LinkSession(const LinkSession &) = delete;
  LinkSession &operator=(const LinkSession &) = delete;

  CHostLink &Link() const { return link_; }
  // Makes the picture and draws it on its control of area (the window unless its controls
  // lie on a form of their own); call once the controls are built. False when there is no
  // such control.
  bool AttachPicture(QWidget *area = nullptr);
  CLinkStateButton *Picture() const { return picture_; }

  // The link's status texts go to ShowStatus.
  void FollowLinkStatus(PictureRefresh refresh = PictureRefresh::Mark);
  // A non-empty text goes to the status line and refreshes the picture; an empty one
  // changes nothing.
  void ShowStatus(const QString &text, PictureRefresh refresh = PictureRefresh::Mark) const;
  // "Modem On-Line" or "Modem Off-Line", the picture marked for repainting.
  void ShowLinkOnline() const;

  bool Busy() const { return busy_; }
  void SetBusy(bool busy) { busy_ = busy; }
  // Cancel and Escape: while busy, asks the link to stop and returns true (the window
  // stays); false when the window may close.
  bool CancelIfBusy();
  // The close box: while busy, the close is refused and the link asked to stop; true then.
  bool RefuseCloseIfBusy(QCloseEvent *event);

private:
  QWidget *StatusArea() const;

  QWidget *window_;
  CHostLink &link_;
  int pictureControl_;
  int statusControl_;
  QPointer<QWidget> area_;
  CLinkStateButton *picture_ = nullptr;
  bool busy_ = false;
};

} // namespace hostlink::ui
