#pragma once
// Ground Time In Transit (dialog 1830): how long a ground parcel takes from an origin (ZIP
// code, shipper number or the tracking number of a parcel already sent) to a destination
// (ZIP code or shipper number). Send checks the input, sends one "PT20" request and shows
// the host's answer in a message box. The window owns its link; while a request runs,
// Cancel only asks the link to stop.
#include "inquiries/TransitRequest.h"
#include "link/CHostLink.h"
#include "link/ui/LinkSession.h"

#include <QDialog>

#include <functional>

class CLinkStateButton;

class CTimeInTransitDlg : public QDialog {
  Q_OBJECT
public:
  static constexpr int kDialogId = 1830;
  enum ControlId {
    kOriginBox = 800,
    kDestinationBox = 500,
    kOriginZip = 1070,
    kOriginShipper = 1050,
    kOriginTracking = 1060,
    kDestinationZip = 1040,
    kDestinationShipper = 1030,
    kOriginLabel = 620,
    kDestinationLabel = 610,
    kSendButton = 1480,
    kClearButton = 1470,
    kCancelButton = 2,
    kPicture = 200,
    kStatusLine = 2020,
  };

  explicit CTimeInTransitDlg(QWidget *parent = nullptr);
  ~CTimeInTransitDlg() override;

  bool Busy() const { return session_.Busy(); }
  inquiries::Kind OriginKind() const { return originKind_; }
  inquiries::Kind DestinationKind() const { return destinationKind_; }
  CLinkStateButton *Picture() const { return session_.Picture(); }
  CHostLink &Link() { return link_; }

  // Send (1480): checks the input, then sends the request and shows the answer.
  void Send();
  // Clear (1470): both boxes emptied, both kinds ZIP code, labels as at opening.
  void Clear();
  // A kind button: the kind is chosen, its label set and the focus goes to its box.
  void ChooseKind(inquiries::Field field, inquiries::Kind kind);

public slots:
  void reject() override;

protected:
  void showEvent(QShowEvent *event) override;

private:
  // asked names the inquiry in the tracking history: "origin/destination".
  void SendTransitRequest(const QByteArray &record, const QByteArray &asked);
  void OnBoxEdited(inquiries::Field field);
  void ShowLinkOnline();

  CHostLink link_{this};
  // The link's status texts go to the status line.
  hostlink::ui::LinkSession session_{this, link_, kPicture, kStatusLine};
  inquiries::Kind originKind_ = inquiries::Kind::ZipCode;
  inquiries::Kind destinationKind_ = inquiries::Kind::ZipCode;
  bool opened_ = false;
};
