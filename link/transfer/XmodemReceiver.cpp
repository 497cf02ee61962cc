#include "link/transfer/Receivers.h"

namespace kit::transfer {

int ReceiveXmodem(TransferLine &, ReplyFileWriter &, XmodemVariant) {
  return kTransferFailed;
}

} // namespace kit::transfer
