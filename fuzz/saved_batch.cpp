// Opens hostile saved batches: whatever the reader accepts is well formed, writes back to
// the same bytes, and its records read back through the response file's reader.
#include "responses/ResponseFile.h"
#include "responses/SavedBatch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray file(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const responses::SavedBatchResult result = responses::ParseSavedBatch(file);
  if (!result.batch) {
    if (result.error == responses::SavedBatchError::None)
      std::abort();
    return 0;
  }
  if (responses::SavedBatchBytes(*result.batch) != file)
    std::abort();
  const std::optional<int> count = responses::CountWellFormedRecords(result.batch->responseBytes);
  if (!count)
    std::abort();
  for (int k = 0; k < *count; ++k)
    if (!responses::FindRecord(result.batch->responseBytes, k))
      std::abort();
  return 0;
}
