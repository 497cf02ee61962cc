/*
 * Changes keys in the profile by editing its text, so that entries and comments it does not touch
 * keep their wording. WriteProfileStrings loads the current file, passes it through
 * WithProfileStrings, which works on text alone, and hands the result to the atomic writer.
 * Headers, comments and keys are recognised by the same rules as in the profile reader; the two
 * must agree, or an edit could land on a line the reader does not use.
 */
#include "platform/SystemProfileWriter.h"

#include "platform/SystemProfile.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace platform {

namespace {

bool Same(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsComment(const QString &trimmed) {
  return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// The section a header line opens, or nothing for any other line.
std::optional<QString> SectionOf(const QString &trimmed) {
  if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
  return std::nullopt;
}

QString KeyOf(const QString &trimmed) {
  if (trimmed.isEmpty() || IsComment(trimmed))
    return {};
  const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
  return equals <= 0 ? QString() : trimmed.left(equals).trimmed();
}

} // namespace

QByteArray WithProfileStrings(const QByteArray &profileText, const QString &section,
                              const QList<ProfileKeyValue> &values) {
  const qsizetype firstLf = profileText.indexOf('\n');
  const bool crlf = firstLf > 0 && profileText[firstLf - 1] == '\r';
  const QByteArray lineEnd = crlf ? "\r\n" : "\n";

  QStringList lines;
  for (const QByteArray &line : SplitLines(profileText))
    lines << QString::fromUtf8(line);
  if (profileText.endsWith('\n') && !lines.isEmpty() && lines.back().isEmpty())
    lines.removeLast();

  QList<bool> done(values.size(), false);
  qsizetype sectionStart = -1; // the header line of the first matching section
  qsizetype lastEntry = -1;    // where a new key of that section goes after
  QString current;
  bool inSection = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString trimmed = lines[i].trimmed();
    if (const auto name = SectionOf(trimmed)) {
      current = *name;
      // Only the first matching section is edited, since the reader returns the first occurrence;
      // a later section of the same name stays as it is.
      inSection = Same(current, section) && sectionStart < 0;
      // Starting lastEntry at the header lets a new key go directly below it when the section has
      // no entries.
      if (inSection)
        sectionStart = lastEntry = i;
      continue;
    }
    if (!inSection)
      continue;
    const QString key = KeyOf(trimmed);
    if (key.isEmpty())
      continue;
    lastEntry = i;
    for (qsizetype v = 0; v < values.size(); ++v) {
      // Once placed, a value is not written to a later duplicate of its key, which the reader
      // would not reach.
      if (!done[v] && Same(key, values[v].first)) {
        lines[i] = key + QLatin1Char('=') + values[v].second;
        done[v] = true;
      }
    }
  }

  QStringList added;
  for (qsizetype v = 0; v < values.size(); ++v)
    if (!done[v])
      added << values[v].first + QLatin1Char('=') + values[v].second;
  if (!added.isEmpty()) {
    if (sectionStart >= 0) {
      // Adding a keeps the caller's order: with lastEntry 4, new lines land at 5, 6 and so on.
      for (qsizetype a = 0; a < added.size(); ++a)
        lines.insert(lastEntry + 1 + a, added[a]);
    } else {
      if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
        lines << QString();
      lines << QLatin1Char('[') + section + QLatin1Char(']');
      lines << added;
    }
  }

  QByteArray out;
  for (const QString &line : lines)
    out += line.toUtf8() + lineEnd;
  return out;
}

bool WriteProfileStrings(const QString &section, const QList<ProfileKeyValue> &values) {
  const QString path = SystemProfilePath();
  QByteArray old;
  if (QFileInfo::exists(path)) {
    const std::optional<QByteArray> read = ReadWholeFile(path, 1 << 20);
    // Data that fills the 1048576-byte bound may have been cut, and writing it back would lose the
    // rest, so the update is refused.
    if (!read || read->size() >= (1 << 20))
      return false;
    old = *read;
  } else if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    return false;
  }
  return WriteFileAtomically(path, WithProfileStrings(old, section, values));
}

} // namespace platform
