/*
 * Reads memory and processor facts from /proc text files and free disk space from statvfs. Disk
 * queries go through one process-wide function object; while it is empty, statvfs answers.
 * SetFreeDiskQuery swaps in a replacement and hands back the old one, so that a caller can restore
 * it.
 */
#include "platform/SystemInfo.h"

#include "platform/TextFile.h"

#include <QFile>

#include <sys/statvfs.h>

namespace platform {

std::optional<quint64> FreeMemoryBytes() {
  const auto lines = ReadTextLines(QStringLiteral("/proc/meminfo"));
  if (!lines)
    return std::nullopt;
  for (const QByteArray &line : *lines) {
    if (!line.startsWith("MemAvailable:"))
      continue;
    bool ok = false;
    // For "MemAvailable:  2048 kB", mid(13) drops the label, the first word parses as 2048, and
    // the result is 2097152 bytes.
    const quint64 kb = line.mid(13).simplified().split(' ').value(0).toULongLong(&ok);
    if (ok)
      return kb * 1024;
  }
  return std::nullopt;
}

bool CoprocessorPresent() {
#if defined(__x86_64__) || defined(__aarch64__)
  return true; // both architectures define the FPU as part of the base instruction set
#else
  const auto lines = ReadTextLines(QStringLiteral("/proc/cpuinfo"));
  if (!lines)
    return false;
  for (const QByteArray &line : *lines)
    if ((line.startsWith("flags") || line.startsWith("Features")) &&
        (line.contains(" fpu") || line.contains(" vfp")))
      return true;
  return false;
#endif
}

namespace {

FreeDiskQuery &InstalledFreeDiskQuery() {
  static FreeDiskQuery query;
  return query;
}

std::optional<quint64> StatvfsFreeBytes(const QString &nativePath) {
  struct statvfs info {};
  if (nativePath.isEmpty() || ::statvfs(QFile::encodeName(nativePath).constData(), &info) != 0)
    return std::nullopt;
  // Both factors are widened first, so the product is formed in 64 bits even where the statvfs
  // fields are narrower.
  return static_cast<quint64>(info.f_bavail) * static_cast<quint64>(info.f_frsize);
}

} // namespace

std::optional<quint64> FreeDiskBytes(const QString &nativePath) {
  const FreeDiskQuery &query = InstalledFreeDiskQuery();
  return query ? query(nativePath) : StatvfsFreeBytes(nativePath);
}

FreeDiskQuery SetFreeDiskQuery(FreeDiskQuery query) {
  FreeDiskQuery previous = std::move(InstalledFreeDiskQuery());
  InstalledFreeDiskQuery() = std::move(query);
  return previous;
}

} // namespace platform
