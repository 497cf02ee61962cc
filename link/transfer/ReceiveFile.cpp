// The kit's receive-file operation: picks the receiver, gives it a line and a writer,
// and stores the file at the target path only when the receiver succeeded.
#include "link/CommKit.h"
#include "link/transfer/Receivers.h"

namespace hostlink {

const char *ProtocolName(ProtocolNumber p) {
  switch (p) {
  case ProtocolNumber::Xmodem:
    return "XMODEM";
  case ProtocolNumber::Xmodem1K:
    return "XMODEM 1K";
  case ProtocolNumber::Ymodem:
    return "YMODEM";
  case ProtocolNumber::XmodemG1K:
    return "XMODEM G 1K";
  case ProtocolNumber::YmodemG:
    return "YMODEM G";
  case ProtocolNumber::Kermit:
    return "KERMIT";
  case ProtocolNumber::Ascii:
    return "ASCII";
  case ProtocolNumber::Zmodem:
    return "ZMODEM";
  }
  return "";
}

TransferOptions TransferOptions::FromList(const int *list) {
  TransferOptions options;
  // The list ends at 0; no list is longer than a handful of codes, so a missing end
  // stops at a bound instead of running on.
  for (int i = 0; list && i < 32 && list[i] != 0; ++i) {
    if (list[i] == 1006) {
      options.option1006 = true;
    } else if (list[i] == 1007) {
      if (list[i + 1] == 0)
        break;
      options.abortKey = list[++i];
    }
  }
  return options;
}

int ReceiveFile(CommPort &port, int transferMethod, const std::string &targetPath,
                const TransferCallbacks &callbacks, const TransferOptions &options) {
  using namespace transfer;
  ProtocolNumber protocol;
  switch (transferMethod) {
  case 0:
    protocol = ProtocolNumber::Kermit;
    break;
  case 1:
    protocol = ProtocolNumber::Xmodem;
    break;
  case 2:
    protocol = ProtocolNumber::Xmodem1K;
    break;
  case 3:
    protocol = ProtocolNumber::Ymodem;
    break;
  case 4:
    protocol = ProtocolNumber::Zmodem;
    break;
  default: {
    ReplyFileWriter stale(targetPath); // removes an old file at the target on the way out
    return kTransferBadMethod;
  }
  }

  TransferLine line(port, callbacks, options, protocol);
  ReplyFileWriter writer(targetPath);
  if (options.announcedLength >= 0) {
    // The XMODEM kinds pad the last block (of up to 1024 bytes); the others send the file.
    constexpr long long kBlock = 1024;
    const bool padded = protocol != ProtocolNumber::Kermit && protocol != ProtocolNumber::Zmodem;
    writer.SetCeiling(padded ? (options.announcedLength + kBlock - 1) / kBlock * kBlock
                             : options.announcedLength);
  }
  if (!writer.Open()) {
    line.Message(writer.ErrorText());
    if (callbacks.storageFailed)
      callbacks.storageFailed(writer.ErrorText());
    return kTransferFileError;
  }
  line.Message(std::string(ProtocolName(protocol)) + ": Receiving file");

  int result;
  switch (protocol) {
  case ProtocolNumber::Kermit:
    result = ReceiveKermit(line, writer);
    break;
  case ProtocolNumber::Zmodem:
    result = ReceiveZmodem(line, writer);
    break;
  case ProtocolNumber::Xmodem:
    result = ReceiveXmodem(line, writer, XmodemVariant::Xmodem);
    break;
  case ProtocolNumber::Xmodem1K:
    result = ReceiveXmodem(line, writer, XmodemVariant::Xmodem1K);
    break;
  default:
    result = ReceiveXmodem(line, writer, XmodemVariant::Ymodem);
    break;
  }

  if (result == kTransferOk && !writer.Commit()) {
    line.Message(writer.ErrorText());
    result = kTransferFileError;
  }
  if (result == kTransferFileError && callbacks.storageFailed)
    callbacks.storageFailed(writer.ErrorText());
  if (result != kTransferOk) {
    writer.Discard();
    line.Message(std::string(ProtocolName(protocol)) + ": Transfer failed");
  } else {
    line.Message(std::string(ProtocolName(protocol)) + ": Transfer complete");
  }
  return result;
}

} // namespace hostlink
