/*
 * Checks what was typed to identify a shipment and builds the number to send from it.
 * CheckShipmentInput stops at the first refusal and names the box to return to; ShipmentNumber
 * checks nothing itself, so it relies on that check having passed.
 */
#include "inquiries/ShipmentKey.h"

#include "inquiries/NumberLines.h"
#include "inquiries/TrackingNumber.h"

namespace inquiries {

namespace {

// The value of the digits the text starts with, after leading blanks; 0 without any.
int LeadingNumber(const QString &text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == u' ')
    ++i;
  int value = 0;
  // The bound on value keeps a long run of digits from overflowing int: "1234567" stops at 123456.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 100000; ++i)
    value = value * 10 + (text[i].unicode() - u'0');
  return value;
}

} // namespace

ShipmentCheck CheckShipmentInput(const ShipmentInput &input) {
  if (!IsShipperNumberLongEnough(input.shipper))
    return {QString::fromLatin1(kShortShipperMessage), Focus::Shipper};
  const QByteArray key = KeepLettersAndDigits(input.key);
  switch (input.kind) {
  case kShipmentByTracking:
    if (!IsValidTrackingNumber(QByteArrayView(key)))
      return {QStringLiteral("Invalid Tracking Number"), Focus::Key};
    break;
  case kShipmentByReference:
    if (key.isEmpty())
      return {QStringLiteral("Invalid Reference Number"), Focus::Key};
    break;
  default:
    if (key.isEmpty())
      return {QStringLiteral("Invalid Pickup Record Number"), Focus::Key};
    if (input.line.isEmpty())
      return {QStringLiteral("Invalid Line Number"), Focus::Line};
    break;
  }
  return {};
}

// The line number is padded with zeros to four digits but not cut, and text without leading digits
// counts as 0, giving "0000".
QByteArray ShipmentNumber(const ShipmentInput &input) {
  QString number = input.key;
  if (input.kind == kShipmentByPickupRecord)
    number = KeepLettersAndDigits(number) +
             QString::number(LeadingNumber(input.line)).rightJustified(4, u'0');
  return KeepLettersAndDigits(number);
}

} // namespace inquiries
