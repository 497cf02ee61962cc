/*
 * Turns raw input bytes into numbers in the form that is sent, or into reasons for refusing them.
 * ReadInputNumbers cuts the device's bytes into lines and passes each to TakeInputNumber, which
 * tries the fields of a separated row, or the whole line, through AsSent. A result holds a number,
 * a refusal, or neither for a blank line, and callers tell these apart by which string is empty.
 */
#include "track/TrackInput.h"

#include "inquiries/NumberLines.h"
#include "inquiries/PastedNumbers.h"
#include "inquiries/TrackingNumber.h"

namespace track {

namespace {

bool HasSeparator(const QByteArray &line) {
  return line.contains('\t') || line.contains(',') || line.contains(';');
}

// The form of a field as it is sent, empty when it is no number of the kind.
QByteArray AsSent(QStringView field, NumberKind kind) {
  if (kind == NumberKind::Reference) {
    const QByteArray reference = ReferenceAsSent(field);
    // A result no longer than the prefix holds no reference of its own. sizeof counts the closing
    // zero byte, hence the - 1.
    if (reference.size() <= static_cast<qsizetype>(sizeof kReferencePrefix - 1) ||
        reference.size() > kMaxReferenceLength)
      return {};
    return reference;
  }
  const QByteArray number = KeepLettersAndDigits(field).toUpper();
  return IsValidTrackingNumber(QByteArrayView(number)) ? number : QByteArray();
}

QByteArray Printable(const QByteArray &line) {
  QByteArray shown;
  // Bytes outside 0x20 to 0x7e, tabs included, become a question mark, so control bytes do not
  // reach the terminal.
  for (char c : line.left(40))
    shown += (c >= 0x20 && c < 0x7f) ? c : '?';
  if (line.size() > 40)
    shown += "...";
  return shown;
}

bool IsBlank(const QByteArray &line) {
  for (char c : line)
    if (c != ' ' && c != '\t')
      return false;
  return true;
}

} // namespace

QString NumberKindText(NumberKind kind) {
  switch (kind) {
  case NumberKind::Control:
    return QStringLiteral("Control Number");
  case NumberKind::Reference:
    return QStringLiteral("Reference Number");
  case NumberKind::Tracking:
    break;
  }
  return QStringLiteral("Tracking Number");
}

InputNumber TakeInputNumber(const QByteArray &line, NumberKind kind) {
  InputNumber taken;
  if (IsBlank(line))
    return taken;
  taken.shown = Printable(line);
  if (line.size() > kMaxInputLine) {
    taken.refusal = QStringLiteral("longer than %1 characters").arg(kMaxInputLine);
    return taken;
  }
  // Bytes outside ASCII stand for themselves; they never pass as letters or digits.
  const QString text = QString::fromLatin1(line);
  if (HasSeparator(line)) {
    for (const QString &field : SplitPastedFields(text)) {
      taken.number = AsSent(field, kind);
      if (!taken.number.isEmpty())
        return taken;
    }
    taken.refusal = QStringLiteral("no field is a valid %1").arg(NumberKindText(kind));
    return taken;
  }
  if (line.size() > kMaxNumberLineLength) {
    taken.refusal = QStringLiteral("longer than %1 characters").arg(kMaxNumberLineLength);
    return taken;
  }
  taken.number = AsSent(text, kind);
  if (taken.number.isEmpty()) {
    taken.refusal = QStringLiteral("%1 is Invalid").arg(NumberKindText(kind));
    // The same reason the number box gives for it.
    if (kind != NumberKind::Reference)
      taken.refusal += QStringLiteral(": ") +
                       TrackingNumberProblem(QByteArrayView(KeepLettersAndDigits(text).toUpper()));
  }
  return taken;
}

bool ReadInputNumbers(QIODevice &dev, NumberKind kind,
                      const std::function<void(const InputNumber &)> &sink, QString *error) {
  QByteArray line;
  qint64 lineLength = 0;
  int lineNumber = 0;
  bool afterCr = false;
  bool anyNumberLine = false;
  const auto finishLine = [&] {
    ++lineNumber;
    // A line cut to its head keeps a marker byte past the limit, so it is refused as long.
    InputNumber taken = TakeInputNumber(line, kind);
    taken.line = lineNumber;
    // Only the first line that is not blank can be a header: it sets anyNumberLine even when it is
    // skipped, so a second row of bad fields is reported.
    const bool header = !anyNumberLine && taken.number.isEmpty() && !taken.refusal.isEmpty() &&
                        HasSeparator(line) && lineLength <= kMaxInputLine;
    if (!taken.number.isEmpty() || !taken.refusal.isEmpty()) {
      if (!header)
        sink(taken);
      anyNumberLine = true;
    }
    line.clear();
    lineLength = 0;
  };
  char buffer[65536];
  for (;;) {
    const qint64 got = dev.read(buffer, sizeof buffer);
    if (got < 0) {
      if (error)
        *error = dev.errorString();
      return false;
    }
    // A read of no bytes ends the input only when waiting brings nothing more; otherwise the loop
    // reads again.
    if (got == 0 && !dev.waitForReadyRead(-1))
      break;
    for (qint64 i = 0; i < got; ++i) {
      const char c = buffer[i];
      // The CR already ended this line. afterCr outlives the buffer, so a CR LF split between two
      // reads still counts as one line end.
      if (c == '\n' && afterCr) {
        afterCr = false;
        continue;
      }
      afterCr = c == '\r';
      if (c == '\n' || c == '\r') {
        finishLine();
        continue;
      }
      ++lineLength;
      if (line.size() <= kMaxInputLine)
        line += c;
    }
  }
  // The last line may lack a line end.
  if (lineLength > 0)
    finishLine();
  return true;
}

} // namespace track
