/*
 * Runs one of three parts of the simulated host on fuzzer input. The first byte modulo 3 picks
 * request answering, the tracer reply or the Telnet codec, and the remaining bytes are its input.
 * A result outside its bounds traps, which the fuzzer reports as a crash.
 */
#include "hostsim/HostData.h"
#include "hostsim/Telnet.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Whatever a client sends as a request body, a tracer record or Telnet bytes,
// the host answers within its bounds: a 999 or a printable reply.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // Built on the first run and shared by later ones; an empty JSON object stands in when the data
  // file does not load.
  static const hostsim::HostData host = [] {
    auto loaded = hostsim::HostData::Load(hostsim::HostData::DefaultPath(), nullptr);
    return loaded ? *loaded : *hostsim::HostData::FromJson("{}", nullptr);
  }();
  if (size == 0)
    return 0;
  const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
  switch (data[0] % 3) {
  case 0: {
    const hostsim::HostAnswer answer = host.Answer(text);
    if (answer.status != 0 && answer.status != 999)
      __builtin_trap();
    for (char c : answer.body)
      if (c == '|' || static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
        __builtin_trap();
    break;
  }
  case 1:
    if (host.TracerReply(text).size() != 44)
      __builtin_trap();
    break;
  default: {
    hostsim::TelnetServerCodec codec;
    std::size_t seen = 0;
    codec.data = [&](const QByteArray &bytes) { seen += static_cast<std::size_t>(bytes.size()); };
    codec.comPort = [](std::uint8_t, const QByteArray &) {};
    codec.reply = [](const QByteArray &) {};
    codec.Feed(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    // Decoding may drop Telnet commands but must not invent data, so the output cannot outgrow the
    // input.
    if (seen > text.size())
      __builtin_trap();
    break;
  }
  }
  return 0;
}
