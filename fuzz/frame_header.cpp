/*
 * Decodes a header from raw input and, when the body length it announces fits in the input, checks
 * the body too.
 */
#include "link/frame/Frame.h"

#include <cstddef>
#include <cstdint>

// Any 42 bytes decode without reading past the header.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < frame::kHeaderSize)
    return 0;
  frame::Header header;
  frame::DecodeHeader(data, header);
  if (size >= frame::kHeaderSize + header.bodyLength + frame::kCheckSize)
    frame::BodyCheckOk(data + frame::kHeaderSize, header.bodyLength);
  return 0;
}
