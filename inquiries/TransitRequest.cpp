/*
 * Takes a time-in-transit request from typed fields to a fixed-width record, and the host's reply
 * to a message text. LimitsOf is the one source of what each kind allows; a null from it means
 * that no usable kind is chosen. The check and the record builder both reduce the fields through
 * ReducedTransitField, so the lengths that are checked are those that are sent. CheckTransitInput
 * should pass before BuildTransitRecord is called, since the builder cuts long text without a
 * word.
 */
#include "inquiries/TransitRequest.h"

#include "inquiries/NumberLines.h"
#include "inquiries/TrackingNumber.h"
#include "platform/MessageBox.h"

namespace inquiries {

namespace {

// A tracking number may name the origin only. Its typing limit is its longest length at
// Send, so that a 21-character number can be typed.
constexpr KindLimits kZip{'Z', 5, 10, 10};
constexpr KindLimits kShipper{'S', 6, 10, 10};
constexpr KindLimits kTracking{'T', 11, 22, 22};
constexpr int kDestinationLongest = 10;

const QString kErrorCaption = QStringLiteral("Error");

QString DefaultCaption() {
  return QString::fromLatin1(platform::kDefaultCaption);
}

// "30328" with width 10 gives "05", the text and five blanks. Padding does not shorten, so the
// caller must cut the text to the width first or every later column shifts.
QByteArray LengthAndText(const QByteArray &text, int width) {
  return QByteArray::number(text.size()).rightJustified(2, '0') + text.leftJustified(width, ' ');
}

} // namespace

const KindLimits *LimitsOf(Field field, Kind kind) {
  switch (kind) {
  case Kind::ZipCode:
    return &kZip;
  case Kind::ShipperNumber:
    return &kShipper;
  case Kind::TrackingNumber:
    // A null here makes a tracking number as destination look like no choice at all, which
    // CheckTransitInput refuses with the same message.
    return field == Field::Origin ? &kTracking : nullptr;
  case Kind::None:
    break;
  }
  return nullptr;
}

int TypingLimit(Field field, Kind kind) {
  const KindLimits *limits = LimitsOf(field, kind);
  return limits != nullptr ? limits->typingLimit : 0;
}

QByteArray ReducedTransitField(const QByteArray &typed) {
  return KeepLettersAndDigits(QString::fromLatin1(typed)).toUpper();
}

TransitCheck CheckTransitInput(const TransitInput &input) {
  const KindLimits *origin = LimitsOf(Field::Origin, input.originKind);
  const KindLimits *destination = LimitsOf(Field::Destination, input.destinationKind);
  const QByteArray originText = ReducedTransitField(input.origin);
  const QByteArray destinationText = ReducedTransitField(input.destination);
  if (origin == nullptr)
    return {QStringLiteral("You Must Select an Origin"), kErrorCaption};
  // The number is tested before the destination is looked at, so a bad tracking number is reported
  // even when no destination kind is chosen.
  if (input.originKind == Kind::TrackingNumber &&
      !IsValidTrackingNumber(QByteArrayView(originText)))
    return {QStringLiteral("Invalid Tracking Number"), DefaultCaption(), true};
  if (destination == nullptr)
    return {QStringLiteral("You Must Select a Destination"), kErrorCaption};
  // When both fields are short the origin is reported: ZIP code "123" with shipper number "1234"
  // asks for 5 characters and puts the focus on the origin.
  const bool originShort = originText.size() < origin->shortest;
  if (originShort || destinationText.size() < destination->shortest)
    return {QStringLiteral("You Must Enter At Least %1 Characters")
                .arg(originShort ? origin->shortest : destination->shortest),
            DefaultCaption(), originShort, !originShort};
  const bool originLong = originText.size() > origin->longest;
  if (originLong || destinationText.size() > kDestinationLongest)
    return {QStringLiteral("Enter No More Then %1 Characters")
                .arg(originLong ? origin->longest : kDestinationLongest),
            DefaultCaption(), originLong, !originLong};
  return {};
}

QByteArray BuildTransitRecord(const TransitInput &input) {
  const KindLimits *origin = LimitsOf(Field::Origin, input.originKind);
  const KindLimits *destination = LimitsOf(Field::Destination, input.destinationKind);
  if (origin == nullptr || destination == nullptr)
    return {};
  // The widths add up to 5 + 1 + 2 + 10 + 1 + 1 + 2 + 40 = 62. The destination comes before the
  // origin.
  return "PT20D" + QByteArray(1, destination->letter) +
         LengthAndText(ReducedTransitField(input.destination).left(kDestinationLongest), 10) + "O" +
         QByteArray(1, origin->letter) +
         LengthAndText(ReducedTransitField(input.origin).left(40), 40);
}

TransitAnswer InterpretTransitReply(const QByteArray &reply) {
  const QString t = QString::fromLatin1(reply);
  if (t.startsWith(u'$') && (t.size() < 2 || t[1] != u'$')) {
    // "$Eabc$xyz" is cut to "$Eabc" and shows "abc" after the abend text. A last "$" at index 0 is
    // the code's own, so nothing is cut then.
    const qsizetype lastDollar = t.lastIndexOf(u'$');
    const QString cut = lastDollar >= 1 ? t.left(lastDollar) : t;
    const QString text = cut.mid(2);
    if (cut.size() >= 2 && cut[1] == u'E')
      return {QString::fromLatin1(kAbendText) + text, kErrorCaption};
    return {text, QStringLiteral("Message")};
  }
  QString answer = t.mid(2);
  const qsizetype dollar = answer.indexOf(u'$');
  if (dollar >= 0)
    answer.truncate(dollar);
  // Breaks fall before indexes 60, 119, 178 and so on: 130 characters make lines of 60, 59 and 11.
  // An answer of exactly 60 gets no break, as index 60 is not reached.
  QString lines;
  for (qsizetype i = 0; i < answer.size(); ++i) {
    // A line feed after the 60th character and after every further 59.
    if (i == 60 || (i > 60 && (i - 60) % 59 == 0))
      lines += u'\n';
    lines += answer[i];
  }
  return {lines, QStringLiteral("Response")};
}

} // namespace inquiries
