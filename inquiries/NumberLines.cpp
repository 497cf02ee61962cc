#include "inquiries/NumberLines.h"

#include "inquiries/TrackingNumber.h"
#include "profile/ProfileStore.h"

namespace {

QStringView WithoutCr(QStringView line) {
  return line.endsWith(u'\r') ? line.chopped(1) : line;
}

} // namespace

QByteArray KeepLettersAndDigits(QStringView line) {
  QString kept = line.toString();
  profile::KeepAlnum(kept);
  return kept.toLatin1();
}

QStringList BoxLines(const QString &text) {
  QStringList lines;
  for (QStringView line : QStringView(text).split(u'\n'))
    lines << WithoutCr(line).toString();
  return lines;
}

NumberLinesCheck CheckNumberLines(const QString &text, const QString &numberKind) {
  const QStringList lines = BoxLines(text);
  int numbers = 0;
  for (int i = 0; i < lines.size(); ++i) {
    const QString &line = lines[i];
    if (line.isEmpty())
      continue;
    if (line.size() > kMaxNumberLineLength)
      return {i, QString("%1 %2 is Longer Than %3 Characters")
                     .arg(numberKind)
                     .arg(i + 1)
                     .arg(kMaxNumberLineLength)};
    if (++numbers > kMaxBatchNumbers)
      return {i, QString("Up To %1 %2s Can Be Sent At Once").arg(kMaxBatchNumbers).arg(numberKind)};
    if (!IsValidTrackingNumber(QByteArrayView(KeepLettersAndDigits(line))))
      return {i, QString("%1 %2 is Invalid").arg(numberKind).arg(i + 1)};
  }
  if (numbers == 0)
    return {0, QString("You Must Enter At Least One %1").arg(numberKind)};
  return {};
}

QList<QByteArray> SplitNumberLines(const QString &text) {
  QList<QByteArray> numbers;
  for (QStringView line : QStringView(text).split(u'\n')) {
    const QByteArray number = KeepLettersAndDigits(WithoutCr(line).left(kMaxNumberLineLength));
    if (number.isEmpty())
      continue;
    if (numbers.size() == kMaxBatchNumbers)
      break;
    numbers << number;
  }
  return numbers;
}

TextSpan LineSpan(const QString &text, int line) {
  int start = 0;
  const int last = static_cast<int>(text.count(u'\n'));
  const int wanted = (line < 0 || line > last) ? last : line;
  for (int i = 0; i < wanted; ++i)
    start = static_cast<int>(text.indexOf(u'\n', start)) + 1;
  int end = static_cast<int>(text.indexOf(u'\n', start));
  if (end < 0)
    end = static_cast<int>(text.size());
  else if (end > start && text[end - 1] == u'\r')
    --end;
  return {start, end};
}
