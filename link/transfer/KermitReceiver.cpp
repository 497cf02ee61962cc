#include "link/transfer/Receivers.h"

namespace kit::transfer {

int ReceiveKermit(TransferLine &, ReplyFileWriter &) {
  return kTransferFailed;
}

} // namespace kit::transfer
