/*
 * Turns a filled tracer request into the fixed-column record for the host and interprets the row
 * of flags that comes back. BuildTracerTexts has to run first, since FindSlotOverflow and
 * BuildTracerRecord both read the derived texts it stores in the request. The overflow test
 * belongs before the record is built, because the column writer cuts a long text silently.
 * Cleaning comes last and swaps characters one for one, so no column moves.
 */
#include "tracer/TracerRecord.h"

#include <array>

namespace tracer {

namespace {

// The position in this table is the flag's position in the answer, so entries must not be
// reordered: a raised flag at index 17 gives "Pickup Date Invalid". A missing entry would still
// compile and leave a null pointer at the end.
constexpr std::array<const char *, kAnswerFlagCount> kErrorTexts = {
    "Length Error",
    "Invalid Tracer Type",
    "TCT Error (Shipper)",
    "Origin District Error",
    "Destination Zip Code Invalid",
    "Shipper Number Invalid",
    "Shipper Telephone Number Invalid",
    "Shipper Attention Invalid",
    "Shipper Name Invalid",
    "Shipper Address Invalid",
    "Shipper City/State Invalid",
    "Shipper Zip Invalid",
    "Consignee Attention Invalid",
    "Consignee Name Invalid",
    "Consignee Address Invalid",
    "Consignee City/State Invalid",
    "Consignee Zip Invalid",
    "Pickup Date Invalid",
    "Pickup Record Number Invalid",
    "Shipper Invoice Number Invalid",
    "Number of Parcels Invalid",
    "Weights Invalid",
    "Tracer Number Invalid",
    "Shipper Reference Number Invalid",
    "Merchandise Value Invalid",
    "COD Values Invalid",
    "Purchase Order Number Invalid",
    "Merchandise Description Invalid",
    "Other Information Invalid",
    "File Shipper Name Invalid",
    "File Shipper Address Invalid",
    "File Shipper City/State Invalid",
    "File Shipper Zip Invalid",
    "File Shipper Telephone Invalid",
    "Option 2 code Invalid",
    "Option 2 COD Information Invalid",
    "Option 2 Remarks Invalid",
    "Return Label Information Invalid",
    "Return Label Attention Invalid",
    "Return Label Name Invalid",
    "Return Label Address Invalid",
    "Return Label City/State Invalid",
    "Return Label Zip Invalid",
    "Invalid Tracking Number",
};

constexpr char kCenterDown[] = "Center Is Down, Try again later";

// Empty parts keep their commas, so a part's place in the list can still be told: an empty middle
// part gives "A,,C". The commas count towards the slot's width, and Cleaned later turns them into
// blanks.
QString Joined(std::initializer_list<QString> parts) {
  QStringList list(parts);
  return list.join(u',');
}

QString Joined(const std::array<QString, 5> &parts) {
  return QStringList(parts.begin(), parts.end()).join(u',');
}

// Writes into the record's columns; nothing beyond them.
class Columns {
public:
  // Starting from blanks means that columns no call writes, and the unused end of a slot, need no
  // padding.
  Columns() : bytes_(kTracerRecordLength, ' ') {}

  void Put(int pos, const QByteArray &text) {
    for (int i = 0; i < text.size() && pos + i < bytes_.size(); ++i)
      bytes_[pos + i] = text[i];
  }
  // The three-digit length, then the text, cut to the slot's width.
  void Text(int pos, int width, const QString &text) {
    // The length written is that of the cut text, not of the original. A slot takes width + 3
    // columns: width 10 at 28 fills 28 to 40, and the next slot starts at 41.
    const QByteArray cut = text.toLatin1().left(width);
    Put(pos, QByteArray::number(cut.size()).rightJustified(3, '0'));
    Put(pos + 3, cut);
  }
  // "022", the city in 20 columns and the state in 2.
  void CityState(int pos, const QString &city, const QString &state) {
    // The length is fixed because the state sits at a fixed offset; a short or empty city leaves
    // blanks before it and "022" still stands.
    Put(pos, "022");
    Put(pos + 3, city.toLatin1().left(20));
    Put(pos + 23, state.toLatin1().left(2));
  }
  QByteArray Bytes() const { return bytes_; }

private:
  QByteArray bytes_;
};

QByteArray Cleaned(QByteArray record) {
  for (char &c : record) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == ';'))
      c = ' ';
  }
  return record;
}

} // namespace

QString RequestKey(const platform::TimeOfDay &time) {
  // Hours 10 to 12 become "a" to "c", which keeps the key at ten characters. 15:04:05.06 gives
  // "3040506RFI".
  const int hour = time.hour > 12 ? time.hour - 12 : time.hour;
  return QString::number(hour, 16) +
         QString::asprintf("%02d%02d%02d", time.minute, time.second, time.hundredths) +
         QStringLiteral("RFI");
}

void BuildTracerTexts(TracerRequest &request, const platform::TimeOfDay &time) {
  request.requestKey = RequestKey(time);
  request.tracerType = request.service == kAirService ? QStringLiteral("A") : QStringLiteral("T");
  // The inquiry overrides the service: a second or urgent request replaces the "A" or "T" just
  // set.
  if (request.inquiry == kSecondRequest)
    request.tracerType = QStringLiteral("S");
  else if (request.inquiry == kUrgentRequest)
    request.tracerType = QStringLiteral("V");

  // Responses without a code or remarks assign nothing below, so a request that is built again
  // would otherwise keep the previous ones.
  request.optionCode.clear();
  request.optionRemarks.clear();
  switch (request.response) {
  case kStandardProof:
    if (request.service == kThreeDayService)
      request.optionCode = QStringLiteral("3D");
    break;
  case kImageRequested:
    request.optionCode = QStringLiteral("P");
    break;
  case kDenialOfSignature:
    request.optionCode = QStringLiteral("DS");
    request.optionRemarks = Joined({request.denialName, request.denialPhone, request.denialDate});
    break;
  case kPackageIdNumbers:
    request.optionCode = QStringLiteral("PI");
    request.optionRemarks = Joined(request.packageIds);
    break;
  case kImageOfPackageIds:
    request.optionCode = QStringLiteral("PIP");
    request.optionRemarks = Joined(request.packageIds);
    break;
  case kCallTagNumbers:
    request.optionCode = QStringLiteral("CT");
    request.optionRemarks = Joined(request.callTags);
    break;
  case kDriverRelease:
    request.optionCode = QStringLiteral("DS");
    request.optionRemarks =
        Joined({request.releasePlace, request.releasePhone, request.releaseDate});
    break;
  case kDamageInspection:
    request.optionCode = QStringLiteral("CI");
    request.optionRemarks = Joined({request.damageName, request.damagePhone, request.damageHours});
    break;
  default:
    break;
  }

  // Each generated piece ends in a blank and goes before the user's own text, and all of them
  // share the 110 columns. Fax "555-1234" becomes "FAX 5551234 ", 12 characters, which leaves 98
  // for the rest.
  QString extra;
  const QString fax = request.Field(kFaxNumber);
  if (!fax.isEmpty())
    extra += QStringLiteral("FAX ") + FilterToClass(fax, kNumbersOrLetters) + u' ';
  if (request.service == kThreeDayService && request.response == kStandardProof)
    extra += QStringLiteral("3 DAY VANTIS ");
  if (!request.Field(kPackagesReceived).isEmpty())
    extra +=
        QStringLiteral("CONS RCVD ") + request.Field(kPackagesReceived) + QStringLiteral(" PKGS ");
  if (!request.Field(kConsigneeTelephone).isEmpty())
    extra += QStringLiteral("CONS PHONE ") + request.Field(kConsigneeTelephone) + u' ';
  extra += request.Field(kOtherInformation);
  request.extraInfo = extra;
}

// Only the first overflow is reported, so the test has to be repeated after a text is shortened. A
// text of exactly the slot's width passes; 115 characters of extra information give an excess of
// 5.
std::optional<SlotOverflow> FindSlotOverflow(const TracerRequest &request) {
  if (request.extraInfo.size() > kExtraInfoWidth)
    return SlotOverflow{SlotOverflow::OtherInformation,
                        static_cast<int>(request.extraInfo.size() - kExtraInfoWidth)};
  if (request.optionRemarks.size() > kOptionRemarksWidth)
    return SlotOverflow{SlotOverflow::OptionRemarks,
                        static_cast<int>(request.optionRemarks.size() - kOptionRemarksWidth)};
  return std::nullopt;
}

// Empty weights are skipped and the others close up: "5", "" and "12" give "005 012". The padding
// never shortens a number, so each weight must stay below 1000 for three of them to fit the
// record's 11 columns.
QByteArray WeightsText(const TracerRequest &request) {
  QByteArrayList weights;
  for (int control : {kWeight1, kWeight2, kWeight3})
    if (!request.Field(control).isEmpty())
      weights += QByteArray::number(WholeNumber(request.Field(control))).rightJustified(3, '0');
  return weights.join(' ');
}

QByteArray BuildTracerRecord(const TracerRequest &request) {
  const auto field = [&request](int control) { return request.Field(control); };
  // Positions count from 0 and slots mostly follow each other directly, so widening one means
  // moving those after it.
  Columns c;
  c.Put(0, "DI62VL2");
  c.Put(7, "ZZ0000000");
  c.Put(27, request.tracerType.left(1).toLatin1());
  c.Text(28, 10, field(kShipperNumber));
  c.Text(41, 14, field(kContactTelephone));
  c.Text(58, 28, field(kContactAttention));
  c.Text(89, 28, field(kContactCompany));
  c.Text(120, 28, field(kContactAddress));
  c.CityState(151, field(kContactCity), field(kContactState));
  c.Text(176, 9, field(kContactZip));
  c.Text(188, 28, field(kConsigneeAttention));
  c.Text(219, 28, field(kConsigneeCompany));
  c.Text(250, 28, field(kConsigneeAddress));
  c.CityState(281, field(kConsigneeCity), field(kConsigneeState));
  c.Text(306, 9, field(kConsigneeZip));
  // The date is written by hand as eight columns, two for each part with the untouched blanks at
  // 323 and 326 between them, as in "03 05 24". A one-digit part stays at the left of its pair.
  c.Put(318, "008");
  c.Put(321, field(kPickupMonth).toLatin1().left(2));
  c.Put(324, field(kPickupDay).toLatin1().left(2));
  c.Put(327, field(kPickupYear).toLatin1().left(2));
  c.Text(329, 10, field(kPickupRecord));
  c.Text(342, 12, field(kInvoice));
  c.Text(357, 3, field(kPackagesShipped));
  c.Text(363, 11, QString::fromLatin1(WeightsText(request)));
  c.Text(380, 24, field(kReference));
  c.Text(407, 5, field(kShipmentValue));
  // "000" is what Text writes for an empty text; columns 418 to 461 after it stay blank.
  c.Put(415, "000");
  c.Text(462, 12, field(kPurchaseOrder));
  c.Text(477, 63, field(kMerchandise));
  c.Text(543, kExtraInfoWidth, request.extraInfo);
  c.Text(656, 3, request.optionCode);
  c.Put(663, "000");
  c.Text(710, kOptionRemarksWidth, request.optionRemarks);
  // One filled return field is enough for the "Y", even if the other five are empty.
  bool anyReturn = false;
  for (int control :
       {kReturnAttention, kReturnCompany, kReturnAddress, kReturnCity, kReturnState, kReturnZip})
    anyReturn = anyReturn || !field(control).isEmpty();
  c.Put(776, anyReturn ? "Y" : " ");
  c.Text(777, 28, field(kReturnAttention));
  c.Text(808, 28, field(kReturnCompany));
  c.Text(839, 28, field(kReturnAddress));
  c.CityState(870, field(kReturnCity), field(kReturnState));
  c.Text(895, 9, field(kReturnZip));
  c.Put(907, request.requestKey.toLatin1().left(10));
  // This slot ends exactly at the record's last column, 922 + 3 + 25 = 950. Put drops whatever
  // goes beyond, so a slot shifted further right would lose its tail.
  c.Text(922, 25, request.trackingNumber);
  return Cleaned(c.Bytes());
}

QString TracerErrorText(int flag) {
  if (flag < 0 || flag >= kAnswerFlagCount)
    return {};
  return QString::fromLatin1(kErrorTexts[static_cast<std::size_t>(flag)]);
}

TracerAnswer InterpretTracerAnswer(const QByteArray &answer) {
  const QByteArray read = answer.left(kAnswerBufferSize);
  // This has to come before the length test, or an answer of just these five characters would
  // count as invalid.
  if (read.startsWith("33333"))
    return {TracerAnswer::Rejected, {QString::fromLatin1(kCenterDown)}};
  if (read.size() < kAnswerFlagCount)
    return {TracerAnswer::Invalid, {}};
  TracerAnswer result{TracerAnswer::Accepted, {}};
  int raised = 0;
  for (int i = 0; i < kAnswerFlagCount; ++i) {
    // Anything but "0" raises the flag, a blank included.
    if (read[i] == '0')
      continue;
    // The eleventh raised flag ends the loop before its text is added, so the list stays at ten
    // and later flags are not looked at.
    if (++raised > kMaxErrorTexts)
      break;
    result.messages += TracerErrorText(i);
  }
  if (raised > 0)
    result.kind = TracerAnswer::Rejected;
  return result;
}

} // namespace tracer
