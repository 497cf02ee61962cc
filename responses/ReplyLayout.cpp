/*
 * Turns a raw reply body into display lines and, when a "$" opens one, a signature section.
 * ReplyKindOfInquiry picks the kind and LayoutReply passes the body to the matching layout. Both
 * layouts walk the body once, byte by byte, with rowStart marking the row in progress, and emit a
 * row when its last byte is reached. No state is kept between calls, so the result depends on the
 * arguments alone.
 */
#include "responses/ReplyLayout.h"

#include "responses/Signature.h"

namespace responses {

namespace {

// Letters, digits, punctuation and the blank: what the link lets through from the host.
bool IsShownByte(char c) {
  return c >= 0x20 && c <= 0x7e;
}

QByteArray SignatureFrom(const QByteArray &body, qsizetype dollar) {
  return body.mid(dollar, kMaxSignatureSection);
}

// One byte in gives one byte out, so the fixed columns of a delivery row keep their positions
// whatever the host sent.
char FilterDeliveryByte(char c) {
  return (!IsShownByte(c) || c == ':') ? ' ' : c;
}

} // namespace

ReplyKind ReplyKindOfInquiry(int inquiryType) {
  return inquiryType == 1 ? ReplyKind::DeliveryConfirmation : ReplyKind::Tracking;
}

ReplyDisplay LayoutTrackingReply(const QByteArray &body) {
  ReplyDisplay display;
  qsizetype rowStart = 0;
  for (qsizetype i = 0; i < body.size(); ++i) {
    const char c = body[i];
    // Tested before the row-complete check, so a "$" in a row's 79th position still drops that
    // row. It also comes before the zero-byte test, but a "$" behind a zero byte is not reached.
    if (c == '$') {
      display.signatureSection = SignatureFrom(body, i);
      return display;
    }
    if (c == '\0')
      break;
    // The first row completes at i = 78: the 78 characters from index 1 are shown and the next row
    // starts at 79.
    if (i - rowStart + 1 == kTrackingRowLength) {
      display.lines << QString::fromLatin1(body.constData() + rowStart + 1, kTrackingRowLength - 1);
      rowStart = i + 1;
    }
  }
  return display;
}

QStringList DeliveryHeaderLines(const QByteArray &number) {
  return {QStringLiteral("                       CONTROL NUMBER : ") + QString::fromLatin1(number),
          QString(),
          QStringLiteral("TYPE   LOCATION                 DATE    RECIPIENTS  NAME   REMARKS"),
          QString(76, QChar(0x2014))};
}

QString FormatDeliveryRow(const QByteArray &row) {
  QByteArray filtered(kDeliveryRowLength, ' ');
  for (int i = 0; i < kDeliveryRowLength && i < row.size(); ++i)
    filtered[i] = FilterDeliveryByte(row[i]);
  // Display columns: type 0-3, blank, location 5-29, blank, date 31-38, blank, name 40-55,
  // blank, remarks 57-74.
  QByteArray line(kDeliveryLineLength, ' ');
  auto place = [&](int from, int width, int column) {
    for (int i = 0; i < width; ++i)
      line[column + i] = filtered[from + i];
  };
  // Byte 4 of the row is not shown. The last field ends at column 57 + 18 - 1 = 74, the end of the
  // line, so widening a field means changing kDeliveryLineLength too.
  place(0, 4, 0);
  place(5, 25, 5);
  place(30, 8, 31);
  place(38, 16, 40);
  place(54, 18, 57);
  // A date with a month shows slashes between its parts, whatever the host sent there.
  if (line[32] != ' ') {
    // With "01:05:27" the filter first leaves "01 05 27" in columns 31 to 38, and these two writes
    // make it "01/05/27". A blank in column 32 leaves the date as it is.
    line[33] = '/';
    line[36] = '/';
  }
  return QString::fromLatin1(line);
}

ReplyDisplay LayoutDeliveryReply(const QByteArray &number, const QByteArray &body) {
  ReplyDisplay display;
  display.lines = DeliveryHeaderLines(number);
  if (body.isEmpty())
    return display;

  if (body[0] == '$') {
    const char kind = body.size() > 1 ? body[1] : '\0';
    if (kind == 'E' || kind == 'e') {
      display.lines << QStringLiteral(" KRSV System Unavailable.")
                    << QStringLiteral(" Please Try Again Later.")
                    << QStringLiteral(" MESSAGE CODE : ");
    }
    QByteArray code;
    // The code starts after the "$" and the kind character, so "$E12$" gives "12". The code line
    // is added even when it is empty.
    for (qsizetype i = 2; i < body.size() && body[i] != '\0'; ++i) {
      if (body[i] != '$' && code.size() < kMaxMessageCodeLength)
        code += body[i];
    }
    display.lines << QString::fromLatin1(code);
    return display;
  }

  qsizetype rowStart = 0;
  for (qsizetype i = 0; i < body.size(); ++i) {
    if (i > 0 && body[i] == '$') {
      display.signatureSection = SignatureFrom(body, i);
      return display;
    }
    // A zero byte does not end this layout, unlike the tracking one: it counts toward the 72 and
    // is shown as a blank.
    if (i - rowStart + 1 == kDeliveryRowLength) {
      display.lines << FormatDeliveryRow(body.mid(rowStart, kDeliveryRowLength));
      rowStart = i + 1;
    }
  }
  return display;
}

ReplyDisplay LayoutReply(ReplyKind kind, const QByteArray &number, const QByteArray &body) {
  return kind == ReplyKind::DeliveryConfirmation ? LayoutDeliveryReply(number, body)
                                                 : LayoutTrackingReply(body);
}

} // namespace responses
