/*
 * Builds inquiry records by joining literals with padded fields, the inquiry type choosing the
 * layout.
 */
#include "inquiries/InquiryRecord.h"

namespace {

// Two-digit length followed by the value filled with spaces to width.
QByteArray LengthAndField(const QByteArray &value, int width) {
  // The length is that of the cut value: "ABC" at width 10 gives "03ABC" and seven blanks.
  const QByteArray cut = value.left(width);
  QByteArray out = QByteArray::number(cut.size()).rightJustified(2, '0');
  out += cut.leftJustified(width, ' ');
  return out;
}

char ShipmentKey(qint16 subType) {
  switch (subType) {
  case kShipmentByReference:
    return 'R';
  case kShipmentByPickupRecord:
    return 'P';
  default:
    return 'T';
  }
}

} // namespace

InquiryRecord BuildInquiryRecord(qint16 type, qint16 subType, const QByteArray &userShipper,
                                 const QByteArray &runShipper, const QByteArray &number) {
  InquiryRecord record;
  const QByteArray user = LengthAndField(userShipper, kShipperNumberWidth);
  switch (type) {
  case kTrackingInquiry:
    record.code = "PT22";
    // "00" and ten blanks equal LengthAndField of an empty shipper, so the layout matches that of
    // a reference inquiry, where 'R' replaces 'T'.
    record.text = "PT22" + user + "00" + QByteArray(10, ' ') + 'T' +
                  LengthAndField(number, kInquiryNumberWidth);
    break;
  case kControlInquiry:
    record.code = "DC31";
    // Here the number has neither length nor padding, so the record's length varies with it and
    // the closing literal follows directly.
    record.text = "DC31" + number.left(kInquiryNumberWidth) + "055025    ";
    break;
  case kReferenceInquiry:
    record.code = "PT22";
    record.text = "PT22" + user + LengthAndField(runShipper, kShipperNumberWidth) + 'R' +
                  LengthAndField(number, kInquiryNumberWidth);
    break;
  case kShipmentInquiry:
    record.code = "PT37";
    record.text = "PT37" + user + LengthAndField(runShipper, kShipperNumberWidth) +
                  ShipmentKey(subType) + LengthAndField(number, kInquiryNumberWidth) + '3';
    break;
  default:
    break;
  }
  return record;
}
