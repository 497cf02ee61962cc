#pragma once
// What identifies a shipment: the shipper number with a tracking number, a reference number
// or a pickup record number and its line number. The checks of Track, and the number that
// goes into the batch's slot.
#include "inquiries/InquiryRecord.h"

#include <QByteArray>
#include <QString>

namespace inquiries {

// The longest key the key box takes: the longest tracking number, so that every valid one
// can be entered.
inline constexpr int kKeyLimit = 21;
inline constexpr int kShipperLimit = 10;
inline constexpr int kLineLimit = 4;

struct ShipmentInput {
  qint16 kind = kShipmentByTracking; // kShipmentByTracking, ByReference or ByPickupRecord
  QString shipper;
  QString key;
  QString line; // pickup record only
};

// The box that takes the focus after a refusal.
enum class Focus { Shipper, Key, Line };

struct ShipmentCheck {
  QString message; // empty when the input is accepted
  Focus focus = Focus::Key;
  bool Passed() const { return message.isEmpty(); }
};

// The checks of Track in order: the shipper number, then the key of the kind.
ShipmentCheck CheckShipmentInput(const ShipmentInput &input);

// The number sent: the key reduced to letters and digits; for a pickup record followed by
// the line number's leading digits as four digits ("123" and "7" give "1230007", "12A"
// counts as 12).
QByteArray ShipmentNumber(const ShipmentInput &input);

} // namespace inquiries
