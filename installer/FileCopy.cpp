#include "installer/FileCopy.h"

#include "platform/TextFile.h"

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

  // The blocks are gathered and the destination replaced whole: a failed copy leaves the
  // file that was there, and a link at the destination is replaced, never written through.
  QByteArray data;
  char block[kCopyBlockSize];
  qint64 sinceMark = 0;
  for (;;) {
    const qint64 got = source.read(block, sizeof block);
    if (got < 0)
      return {false, sourcePath};
    if (got == 0)
      break;
    if (++sinceMark == plan.markInterval) {
      sinceMark = 0;
      if (onMark)
        onMark();
    }
    data.append(block, got);
  }
  if (!platform::WriteFileAtomically(destinationPath, data) ||
      !QFile::setPermissions(destinationPath, source.permissions()))
    return {false, destinationPath};
  return {true, QString()};
}

} // namespace installer
