#include "link/transfer/Receivers.h"

namespace kit::transfer {

int ReceiveZmodem(TransferLine &, ReplyFileWriter &) {
  return kTransferFailed;
}

} // namespace kit::transfer
