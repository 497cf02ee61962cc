/*
 * Feeds arbitrary bytes to the frame header decoder, then to the body check once the input is long
 * enough for the body length the header gives.
 */
#include "link/frame/Frame.h"

#include <cstddef>
#include <cstdint>

// Any 42 bytes decode without reading past the header.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < hostlink::frame::kHeaderSize)
    return 0;
  hostlink::frame::Header header;
  hostlink::frame::DecodeHeader(data, header);
  if (size >= hostlink::frame::kHeaderSize + header.bodyLength + hostlink::frame::kCheckSize)
    hostlink::frame::BodyCheckOk(data + hostlink::frame::kHeaderSize, header.bodyLength);
  return 0;
}
