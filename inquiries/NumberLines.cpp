/*
 * Turns the text of a multi-line entry box into a batch of tracking or reference numbers. Each
 * kind has a check that stops at the first bad line and a splitter that yields the numbers to
 * send. The splitters report nothing and quietly cut or drop what exceeds a limit, so the check
 * has to come first. A failed check gives a 0-based line index, which LineSpan turns into offsets
 * into the same text.
 */
#include "inquiries/NumberLines.h"

#include "inquiries/TrackingNumber.h"
#include "profile/ProfileStore.h"

namespace {

QStringView WithoutCr(QStringView line) {
  return line.endsWith(u'\r') ? line.chopped(1) : line;
}

QString TooManyMessage(const QString &numberKind) {
  return QString("Up To %1 %2s Can Be Sent At Once").arg(kMaxBatchNumbers).arg(numberKind);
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
    // The count is tested before the check digit, so a 21st non-empty line is refused for its
    // place even when its number is good.
    if (++numbers > kMaxBatchNumbers)
      return {i, TooManyMessage(numberKind)};
    // A line of blanks is not empty here: it takes a place in the count and fails as holding no
    // letters or digits, whereas the reference check skips it.
    const QString problem = TrackingNumberProblem(KeepLettersAndDigits(line));
    if (!problem.isEmpty())
      return {i, QString("%1 %2 is Invalid\n%3").arg(numberKind).arg(i + 1).arg(problem)};
  }
  if (numbers == 0)
    return {0, QString("You Must Enter At Least One %1").arg(numberKind)};
  return {};
}

// Both "3s-12" and "12" become "3S12"; a bare "3S" stays as it is and is left for
// CheckReferenceLines to refuse.
QByteArray ReferenceAsSent(QStringView line) {
  const QByteArray reduced = KeepLettersAndDigits(line).toUpper();
  if (reduced.isEmpty() || reduced.startsWith(kReferencePrefix))
    return reduced;
  return kReferencePrefix + reduced;
}

NumberLinesCheck CheckReferenceLines(const QString &text) {
  const QStringList lines = BoxLines(text);
  const qsizetype prefixLength = qstrlen(kReferencePrefix);
  int references = 0;
  for (int i = 0; i < lines.size(); ++i) {
    const QByteArray sent = ReferenceAsSent(lines[i]);
    if (sent.isEmpty())
      continue;
    // The two prefix characters count, so 38 remain for the reference itself: 39 characters typed
    // without the prefix make 41 and are refused.
    if (sent.size() <= prefixLength || sent.size() > kMaxReferenceLength)
      return {i, QString("Reference Number %1 Is Invalid").arg(i + 1)};
    if (++references > kMaxBatchNumbers)
      return {i, TooManyMessage(QStringLiteral("Reference Number"))};
  }
  if (references == 0)
    return {0, QStringLiteral("You Must Enter At Least\nOne Reference Number")};
  return {};
}

QList<QByteArray> SplitReferenceLines(const QString &text) {
  QList<QByteArray> references;
  for (const QString &line : BoxLines(text)) {
    const QByteArray sent = ReferenceAsSent(line);
    if (!sent.isEmpty() && references.size() < kMaxBatchNumbers)
      references << sent;
  }
  return references;
}

QByteArray ReducedShipperNumber(QStringView typed) {
  return KeepLettersAndDigits(typed);
}

bool IsShipperNumberLongEnough(QStringView typed) {
  return ReducedShipperNumber(typed).size() >= kShortestShipperNumber;
}

QList<QByteArray> SplitNumberLines(const QString &text) {
  QList<QByteArray> numbers;
  for (QStringView line : QStringView(text).split(u'\n')) {
    // The cut to 80 comes before the reduction, matching how CheckNumberLines measures a line.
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
