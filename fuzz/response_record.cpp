// Reads hostile response files: record framing, both reply layouts and the signature.
#include "responses/ReplyLayout.h"
#include "responses/ResponseFile.h"
#include "responses/Signature.h"
#include "responses/T4Decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Passes each record through layout, signature decoding and T.4 decoding, every stage fed by the
// one before, and aborts when a result breaks its bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray file(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  // Four records at most keep a run short; the first index without a record ends the loop.
  for (int k = 0; k < 4; ++k) {
    const auto record = responses::FindRecord(file, k);
    if (!record)
      break;
    if (record->number.size() > responses::kMaxNumberLine || record->body.contains('|'))
      std::abort();
    // The same record goes through both layouts, so one input exercises both.
    for (auto kind : {responses::ReplyKind::Tracking, responses::ReplyKind::DeliveryConfirmation}) {
      const responses::ReplyDisplay display =
          responses::LayoutReply(kind, record->number, record->body);
      if (display.signatureSection &&
          display.signatureSection->size() > responses::kMaxSignatureSection)
        std::abort();
      // A reply without a signature, or with one that does not decode, is a normal outcome and not
      // a failure.
      if (!display.signatureSection)
        continue;
      const auto image = responses::DecodeSignatureSection(*display.signatureSection);
      if (!image)
        continue;
      const responses::T4Drawing drawing =
          responses::DecodeT4(std::span(reinterpret_cast<const std::uint8_t *>(image->constData()),
                                        static_cast<std::size_t>(image->size())));
      // Each run must cover at least one pixel and start at or after the image's origin.
      for (const responses::T4Run &run : drawing.runs)
        if (run.length <= 0 || run.x < 0 || run.y < 0)
          std::abort();
    }
  }
  return 0;
}
