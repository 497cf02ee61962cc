#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

QByteArray StripLineEnd(const QByteArray &line) {
  if (line.endsWith("\r\n"))
    return line.chopped(2);
  if (line.endsWith('\n') || line.endsWith('\r'))
    return line.chopped(1);
  return line;
}

QList<QByteArray> SplitLines(const QByteArray &text, qsizetype maxLines) {
  QList<QByteArray> lines;
  qsizetype start = 0;
  while (start < text.size() && (maxLines < 0 || lines.size() < maxLines)) {
    qsizetype end = text.indexOf('\n', start);
    if (end < 0)
      end = text.size();
    QByteArray line = text.mid(start, end - start);
    if (line.endsWith('\r'))
      line.chop(1);
    lines.append(line);
    start = end + 1;
  }
  return lines;
}

std::optional<QByteArray> ReadWholeFile(const QString &nativePath, qint64 maxBytes) {
  QFile file(nativePath);
  if (nativePath.isEmpty() || QFileInfo(nativePath).isDir() || !file.open(QIODevice::ReadOnly))
    return std::nullopt;
  // Read in chunks: the bound may be far above the file's size (and /proc reports none).
  QByteArray data;
  while (data.size() < maxBytes) {
    const QByteArray chunk = file.read(std::min<qint64>(1 << 16, maxBytes - data.size()));
    if (chunk.isEmpty())
      break;
    data += chunk;
  }
  if (file.error() != QFileDevice::NoError)
    return std::nullopt;
  return data;
}

std::optional<QList<QByteArray>> ReadTextLines(const QString &nativePath, qsizetype maxLines) {
  const std::optional<QByteArray> data = ReadWholeFile(nativePath);
  if (!data)
    return std::nullopt;
  return SplitLines(*data, maxLines);
}

QByteArray JoinCrLf(const QList<QByteArray> &lines) {
  QByteArray text;
  for (const QByteArray &line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

bool WriteFileAtomically(const QString &nativePath, const QByteArray &data) {
  if (nativePath.isEmpty() || QFileInfo(nativePath).isDir())
    return false;
  QSaveFile file(nativePath);
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  if (file.write(data) != data.size() || !file.flush() || ::fsync(file.handle()) != 0) {
    file.cancelWriting();
    file.commit();
    return false;
  }
  if (!file.commit())
    return false;
  // Make the rename itself durable.
  const int dir = ::open(QFile::encodeName(QFileInfo(nativePath).absolutePath()).constData(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool AppendToFile(const QString &nativePath, const QByteArray &data) {
  QFile file(nativePath);
  if (nativePath.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Append))
    return false;
  return file.write(data) == data.size() && file.flush();
}

} // namespace platform
