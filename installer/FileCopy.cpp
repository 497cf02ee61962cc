/*
 * Copies one file block by block, calling back at intervals worked out from its size. CopyInBlocks
 * takes the interval from PlanCopy, then reads, marks and writes until a read returns 0; the first
 * error ends the copy.
 */
#include "installer/FileCopy.h"

#include <QFile>
#include <QFileInfo>

namespace installer {

CopyPlan PlanCopy(qint64 size) {
  CopyPlan plan;
  // 300 bytes give 2 + 2 = 4 blocks and an interval of 1; 102400 bytes give 800 blocks and a mark
  // at each 11th.
  plan.blocks = size / kCopyBlockSize + (size % kCopyBlockSize != 0 ? 2 : 0);
  plan.markInterval = plan.blocks / 80 + 1;
  return plan;
}

CopyResult CopyInBlocks(const QString &sourcePath, const QString &destinationPath,
                        const std::function<void()> &onMark) {
  QFile source(sourcePath);
  const QFileInfo sourceInfo(sourcePath);
  if (!sourceInfo.isFile() || !source.open(QIODevice::ReadOnly))
    return {false, sourcePath};
  const CopyPlan plan = PlanCopy(sourceInfo.size());

  // Unbuffered, so that a write that fails is seen at the block that failed.
  QFile destination(destinationPath);
  if (!destination.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    return {false, destinationPath};
  // Used only once the destination is open, so a failure to open it removes nothing. The file is
  // closed before it is removed.
  auto fail = [&](const QString &file) {
    destination.close();
    QFile::remove(destinationPath);
    return CopyResult{false, file};
  };

  char block[kCopyBlockSize];
  qint64 sinceMark = 0;
  for (;;) {
    const qint64 got = source.read(block, sizeof block);
    if (got < 0)
      return fail(sourcePath);
    if (got == 0)
      break;
    if (++sinceMark == plan.markInterval) {
      sinceMark = 0;
      if (onMark)
        onMark();
    }
    if (destination.write(block, got) != got)
      return fail(destinationPath);
  }
  if (!destination.flush() || !destination.setPermissions(source.permissions()))
    return fail(destinationPath);
  destination.close();
  if (destination.error() != QFileDevice::NoError)
    return fail(destinationPath);
  return {true, QString()};
}

} // namespace installer
