#pragma once
// One receiver per protocol, behind hostlink::ReceiveFile. Each reads from the line, writes the
// file's data to the writer (and leaves committing to the caller), and returns 0 when the
// file arrived whole or one of the failures below.
#include "link/transfer/ReplyFileWriter.h"
#include "link/transfer/TransferLine.h"

namespace hostlink::transfer {

constexpr int kTransferOk = 0;
constexpr int kTransferFailed = -1;    // protocol error, too many retries
constexpr int kTransferTimedOut = -2;  // the sender fell silent
constexpr int kTransferCancelled = -3; // the sender cancelled
constexpr int kTransferAborted = -4;   // the abort key was pressed
constexpr int kTransferLineLost = -5;  // carrier or port lost
constexpr int kTransferFileError = -6; // the file could not be written
constexpr int kTransferBadMethod = -7; // no such transfer method
constexpr int kTransferTooLong = -8;   // the sender went past the announced length

enum class XmodemVariant { Xmodem, Xmodem1K, Ymodem };

int ReceiveXmodem(TransferLine &line, ReplyFileWriter &writer, XmodemVariant variant);
int ReceiveZmodem(TransferLine &line, ReplyFileWriter &writer);
int ReceiveKermit(TransferLine &line, ReplyFileWriter &writer);

// The failure for a negative result of TransferLine::Get.
inline int FailureForRead(int readResult) {
  switch (readResult) {
  case kAborted:
    return kTransferAborted;
  case kLineLost:
    return kTransferLineLost;
  default:
    return kTransferTimedOut;
  }
}

// The failure for a write the writer refused.
inline int FailureForWrite(const ReplyFileWriter &writer) {
  return writer.OverCeiling() ? kTransferTooLong : kTransferFileError;
}

} // namespace hostlink::transfer
