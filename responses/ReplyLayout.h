#pragma once
// How a reply body is shown: the tracking layout (inquiry types 0, 2 and 3) and the
// delivery-confirmation layout (type 1), each a list of display lines and, when the body
// carries one, its signature section.
//
// Tracking: rows of 79 characters, the first of each hidden; a zero byte ends the body;
// a "$" anywhere starts the signature section and drops the row in progress.
// Delivery confirmation: four fixed lines, then either the "$" error form or 72-character
// delivery rows shown in 75 columns; a "$" after the first character starts the signature.
// An incomplete last row is never shown.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace responses {

enum class ReplyKind { Tracking, DeliveryConfirmation };

// Inquiry type 1 is delivery confirmation; every other type uses the tracking layout.
ReplyKind ReplyKindOfInquiry(int inquiryType);

inline constexpr int kTrackingRowLength = 79;
inline constexpr int kDeliveryRowLength = 72;
inline constexpr int kDeliveryLineLength = 75;
inline constexpr int kMaxMessageCodeLength = 179;

struct ReplyDisplay {
  QStringList lines;
  // From its "$" to the end of the body, at most kMaxSignatureSection characters.
  std::optional<QByteArray> signatureSection;
};

ReplyDisplay LayoutTrackingReply(const QByteArray &body);
ReplyDisplay LayoutDeliveryReply(const QByteArray &number, const QByteArray &body);
ReplyDisplay LayoutReply(ReplyKind kind, const QByteArray &number, const QByteArray &body);

// The four lines above every delivery-confirmation reply.
QStringList DeliveryHeaderLines(const QByteArray &number);
// One display line of a 72-character delivery row.
QString FormatDeliveryRow(const QByteArray &row);

} // namespace responses
