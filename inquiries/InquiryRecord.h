#pragma once
// The fixed-format inquiry records the batch sends: "PT22" for tracking and reference
// numbers, "DC31" for delivery confirmation, "PT37" for shipments.
#include <QByteArray>
#include <QtGlobal>

// What a batch asks about; the response window picks its layout by it.
enum InquiryType : qint16 {
  kTrackingInquiry = 0,
  kControlInquiry = 1,
  kReferenceInquiry = 2,
  kShipmentInquiry = 3,
};

// For shipment inquiries: which kind of number identifies the shipment.
enum ShipmentSubType : qint16 {
  kShipmentByTracking = 0,
  kShipmentByReference = 1,
  kShipmentByPickupRecord = 2,
};

struct InquiryRecord {
  QByteArray code; // record code handed to NSPsend ("PT22", "DC31", "PT37")
  QByteArray text; // the record itself; empty for an unknown inquiry type
};

inline constexpr int kShipperNumberWidth = 10;
inline constexpr int kInquiryNumberWidth = 40;

// Builds the record of one inquiry. userShipper is the signed-in user's shipper number,
// runShipper the one given to the batch (types 2 and 3). Values wider than their field
// are cut to it, so the record keeps its fixed layout.
InquiryRecord BuildInquiryRecord(qint16 type, qint16 subType, const QByteArray &userShipper,
                                 const QByteArray &runShipper, const QByteArray &number);
