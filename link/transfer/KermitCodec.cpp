#include "link/transfer/KermitCodec.h"

#include "link/transfer/Crc.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace hostlink::transfer::kermit {

namespace {

constexpr int kCharTimeoutMs = 2000; // inside a packet, or after garbage
// Bounds how long Read may hunt through noise, so a sender of endless rubbish still ends in
// kBadPacket.
constexpr int kMaxGarbage = 64 * 1024;
// Must differ from kGood and kBadPacket; Read handles it itself and never returns it.
constexpr int kRestart = 2; // ReadBody: a MARK inside the packet starts a new one
constexpr int kOurTimeoutSeconds = 5;

// Leaves out '?' to '_', which DecodeData turns into control characters after a control prefix, so
// a quoted prefix still decodes to itself. It also keeps the answers 'Y', 'N' and blank from
// passing as prefixes.
bool IsPrefixChar(int c) {
  return (c >= 33 && c <= 62) || (c >= 96 && c <= 126);
}

// Must agree with the number of characters BlockCheck returns; both treat an unknown type as type
// 1.
int CheckLength(int type) {
  return type == 2 ? 2 : type == 3 ? 3 : 1;
}

} // namespace

// Fields are found by position. One that is missing or out of range leaves the default in place,
// so a short or damaged Send-Init still gives usable parameters.
SenderInit ParseSendInit(const std::vector<std::uint8_t> &data) {
  SenderInit init;
  Parameters &p = init.params;
  const std::size_t n = data.size();
  auto field = [&](std::size_t i) -> int { return i < n ? data[i] : -1; };
  if (const int c = field(0); c >= 0 && UnChar(c) >= 10 && UnChar(c) <= 94)
    p.maxLength = UnChar(c);
  if (const int c = field(1); c >= 0 && UnChar(c) > 0 && UnChar(c) <= 94)
    p.timeoutSeconds = UnChar(c);
  if (const int c = field(2); c >= 0 && UnChar(c) >= 0 && UnChar(c) <= 94)
    p.padCount = UnChar(c);
  if (const int c = field(3); c >= 0)
    p.padChar = Ctl(c);
  // The line end has to be a control character other than NUL, 1 to 31 after UnChar.
  if (const int c = field(4); c >= 0 && UnChar(c) > 0 && UnChar(c) < 32)
    p.eol = static_cast<std::uint8_t>(UnChar(c));
  if (const int c = field(5); c >= 0 && IsPrefixChar(c))
    p.controlPrefix = static_cast<std::uint8_t>(c);
  if (const int c = field(6); c >= 0)
    init.eighthBitField = static_cast<std::uint8_t>(c);
  // Other values, such as 'B', fall back to type 1, so later code sees only 1, 2 or 3.
  if (const int c = field(7); c >= '1' && c <= '3')
    init.blockCheckField = c - '0';
  if (const int c = field(8); c >= 0)
    init.repeatField = static_cast<std::uint8_t>(c);
  // Capability bytes: bit 0 says another one follows.
  std::size_t i = 9;
  int capas = 0;
  if (i < n) {
    // The flags come from the first capability byte; the loop merely steps over continuation
    // bytes. For '*', 42 - 32 = 10 sets bits 2 and 8, long packets and attributes; bit 0 is clear,
    // so i ends at 10, the window field.
    capas = UnChar(data[i]);
    while (i < n && (UnChar(data[i]) & 1))
      ++i;
    ++i;
  }
  p.longPackets = capas >= 0 && (capas & 2);
  p.attributes = capas >= 0 && (capas & 8);
  // After the capabilities: window, long length (two), checkpoint (four), who-am-I.
  const int lengthHigh = field(i + 1);
  const int lengthLow = field(i + 2);
  if (p.longPackets) {
    if (lengthHigh >= 32 && lengthLow >= 32) {
      // Base 95: '!' and '%' give 1 * 95 + 5 = 100. The clamp keeps tiny or huge requests within
      // what the packet format can carry.
      const int length = UnChar(lengthHigh) * 95 + UnChar(lengthLow);
      p.longMaxLength = std::clamp(length, 10, static_cast<int>(kMaxLongLength));
    }
  }
  const int whoAmI = field(i + 7);
  // Bit 8 counts only together with bit 32; 'H' (72 - 32 = 40) has both. Negotiate answers with
  // the same pair.
  p.streaming = whoAmI >= 32 && (UnChar(whoAmI) & 32) && (UnChar(whoAmI) & 8);
  init.params.blockCheck = init.blockCheckField;
  return init;
}

Agreement Negotiate(const SenderInit &sender, bool allowStreaming) {
  Agreement a;
  const Parameters &s = sender.params;
  Parameters &g = a.agreed;
  // Our packets go out the way the sender asked for them.
  g.maxLength = s.maxLength;
  g.padCount = s.padCount;
  g.padChar = s.padChar;
  g.eol = s.eol;
  g.timeoutSeconds = s.timeoutSeconds;
  // The sender prefixes its data with its own control prefix.
  g.controlPrefix = s.controlPrefix;

  // 'N' refuses 8th-bit prefixing. A sender that puts 'Y' here names no prefix of its own, so it
  // gets 'N' too and eighthBitPrefix stays 0.
  std::uint8_t eighthBit = 'N';
  if (IsPrefixChar(sender.eighthBitField) && sender.eighthBitField != s.controlPrefix) {
    eighthBit = 'Y';
    g.eighthBitPrefix = sender.eighthBitField;
  }
  g.blockCheck = sender.blockCheckField;
  std::uint8_t repeat = ' ';
  // Prefixes must all differ, or DecodeData could not tell which one a byte stands for. The blank
  // that refuses repeat counts is no prefix character.
  if (IsPrefixChar(sender.repeatField) && sender.repeatField != s.controlPrefix &&
      sender.repeatField != g.eighthBitPrefix) {
    repeat = sender.repeatField;
    g.repeatPrefix = sender.repeatField;
  }
  g.longPackets = s.longPackets;
  g.attributes = s.attributes;
  // This limits what the sender may send to us, so it is our figure and not the sender's.
  g.longMaxLength = kAskedLongLength;
  g.streaming = allowStreaming && s.streaming;

  // The order is that of the fields in ParseSendInit. The long length goes out as 9000 / 95 = 94
  // and 9000 % 95 = 70, sent as '~' and 'f'.
  a.ackData = {
      ToChar(94),
      ToChar(kOurTimeoutSeconds),
      ToChar(0),
      Ctl(0),
      ToChar('\r'),
      '#',
      eighthBit,
      static_cast<std::uint8_t>('0' + g.blockCheck),
      repeat,
      ToChar(2 | 8), // long packets, attributes
      ToChar(1),     // no sliding windows
      ToChar(kAskedLongLength / 95),
      ToChar(kAskedLongLength % 95),
      '0', // no checkpointing
      '+',
      '+',
      '+',
      ToChar(32 | (g.streaming ? 8 : 0)),
  };
  return a;
}

std::string BlockCheck(int type, const std::uint8_t *data, std::size_t count) {
  std::string out;
  if (type == 3) {
    // The 16 bits are split 4, 6 and 6 so that each part is printable: 0xABCD gives 10, 47 and 13,
    // sent as "*O-".
    const std::uint16_t crc = CrcKermit(data, count);
    out += static_cast<char>(ToChar((crc >> 12) & 0x0F));
    out += static_cast<char>(ToChar((crc >> 6) & 0x3F));
    out += static_cast<char>(ToChar(crc & 0x3F));
    return out;
  }
  unsigned sum = 0;
  for (std::size_t i = 0; i < count; ++i)
    sum += data[i];
  if (type == 2) {
    // Twelve bits of the sum, six to a character, high half first.
    sum &= 07777;
    out += static_cast<char>(ToChar((sum >> 6) & 0x3F));
    out += static_cast<char>(ToChar(sum & 0x3F));
    return out;
  }
  // Bits 6 and 7 are folded into the low six so that they count too: a sum of 197 has 3 there, 197
  // + 3 = 200, and 200 & 63 = 8 is sent as '('.
  out += static_cast<char>(ToChar((sum + ((sum & 0300) >> 6)) & 0x3F));
  return out;
}

// Data is copied as it is, without prefixing. An ACK for packet 0 with check 1 is LEN '#' (3), SEQ
// blank, 'Y'; these add up to 156, which makes the check '>'.
std::vector<std::uint8_t> EncodePacket(int seq, char type, const std::uint8_t *data,
                                       std::size_t count, int blockCheck, const Parameters &to) {
  const std::size_t checkLength = static_cast<std::size_t>(CheckLength(blockCheck));
  // Our packets are short: a message that does not fit is cut.
  count = std::min(count, kMaxShortLength - 2 - checkLength);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(to.padCount), to.padChar);
  out.push_back(kMark);
  // The check covers LEN up to the last data byte, not the padding or the MARK.
  const std::size_t start = out.size();
  out.push_back(ToChar(static_cast<int>(count + 2 + checkLength)));
  out.push_back(ToChar(seq & 63));
  out.push_back(static_cast<std::uint8_t>(type));
  out.insert(out.end(), data, data + count);
  const std::string check = BlockCheck(blockCheck, out.data() + start, out.size() - start);
  out.insert(out.end(), check.begin(), check.end());
  out.push_back(to.eol);
  return out;
}

// Appends to out. Prefixes come in the order repeat, 8th bit, control: with '~', '&' and '#',
// "~*&#A" is ten bytes of 0x81. After false, out holds leftovers and must be discarded.
bool DecodeData(const std::vector<std::uint8_t> &data, const Parameters &p,
                std::vector<std::uint8_t> &out) {
  const std::size_t n = data.size();
  const std::uint8_t *in = data.data();
  // Bytes that are none of the prefixes stand for themselves: they are copied in runs.
  std::array<bool, 256> special{};
  special[p.controlPrefix] = true;
  if (p.eighthBitPrefix)
    special[p.eighthBitPrefix] = true;
  if (p.repeatPrefix)
    special[p.repeatPrefix] = true;
  // Without repeat counts no byte decodes into more than one.
  std::size_t w = out.size();
  out.resize(w + n);
  std::size_t i = 0;
  while (i < n) {
    const std::size_t runStart = i;
    while (i < n && !special[in[i]])
      ++i;
    if (i > runStart) {
      std::memcpy(out.data() + w, in + runStart, i - runStart);
      w += i - runStart;
      if (i == n)
        break;
    }
    std::uint8_t c = in[i++];
    std::size_t repeat = 1;
    if (p.repeatPrefix && c == p.repeatPrefix) {
      // Both the count and the byte it applies to must still be there.
      if (i + 1 >= n)
        return false;
      const int count = UnChar(in[i++]);
      if (count < 0 || count > 94)
        return false;
      repeat = static_cast<std::size_t>(count);
      c = in[i++];
    }
    std::uint8_t high = 0;
    if (p.eighthBitPrefix && c == p.eighthBitPrefix) {
      if (i >= n)
        return false;
      high = 0x80;
      c = in[i++];
    }
    if (c == p.controlPrefix) {
      if (i >= n)
        return false;
      c = in[i++];
      const std::uint8_t low = c & 0x7F;
      // Only '?' to '_' stand for control characters, whatever their top bit; anything else, such
      // as a quoted prefix, is taken literally.
      if ((low >= 0x40 && low <= 0x5F) || low == 0x3F)
        c = Ctl(c);
    }
    // Room for this run and for every input byte still to come.
    if (w + repeat + (n - i) > out.size())
      out.resize(w + repeat + (n - i));
    std::memset(out.data() + w, c | high, repeat);
    w += repeat;
  }
  out.resize(w);
  return true;
}

// Walks tag, length, value triples: "1$1234" has length '$' = 4 and gives 1234. Other tags are
// skipped by their length.
std::int64_t AttributeLength(const std::vector<std::uint8_t> &data) {
  std::size_t i = 0;
  while (i + 1 < data.size()) {
    const std::uint8_t tag = data[i];
    const int length = UnChar(data[i + 1]);
    if (length < 0 || i + 2 + static_cast<std::size_t>(length) > data.size())
      return -1;
    if (tag == '1') {
      std::int64_t value = 0;
      // Fifteen digits cannot overflow 64 bits.
      if (length == 0 || length > 15)
        return -1;
      for (int k = 0; k < length; ++k) {
        const std::uint8_t d = data[i + 2 + static_cast<std::size_t>(k)];
        if (d < '0' || d > '9')
          return -1;
        value = value * 10 + (d - '0');
      }
      return value;
    }
    i += 2 + static_cast<std::size_t>(length);
  }
  return -1;
}

// Leaves packet untouched unless the result is kGood. On kRestart the MARK is still unread, so
// Read finds it as the start of the next packet.
int PacketReader::ReadBody(Packet &packet, int blockCheck) {
  raw_.clear();
  // One header character: printable, or a MARK that starts over.
  auto header = [&]() -> int {
    const int c = line_.Get(kCharTimeoutMs);
    if (c < 0)
      return c;
    if (c == kMark) {
      line_.Unget();
      return -100;
    }
    if (c < 32 || c > 126)
      return -101;
    raw_.push_back(static_cast<std::uint8_t>(c));
    return c;
  };
  // Translates the private codes of header; other negative values are the line's own results and
  // pass through.
  auto fail = [](int r) { return r == -100 ? kRestart : r == -101 ? kBadPacket : r; };

  int len = header();
  if (len < 0)
    return fail(len);
  const int seq = header();
  if (seq < 0)
    return fail(seq);
  const int type = header();
  if (type < 0)
    return fail(type);
  if (type < 'A' || type > 'Z' || UnChar(seq) > 63)
    return kBadPacket;
  // A repeated Send-Init can arrive after our answer was lost, when blockCheck is already the
  // newly agreed type.
  const int checkType = (type == 'S' || type == 'I') ? 1 : blockCheck;
  const std::size_t checkLength = static_cast<std::size_t>(CheckLength(checkType));

  std::size_t bodyLength; // data and check
  if (UnChar(len) == 0) {
    const int high = line_.Get(kCharTimeoutMs);
    if (high < 0)
      return high;
    if (high == kMark) {
      line_.Unget();
      return kRestart;
    }
    // DEL is let through here alone, as the 95 that some senders write.
    if (high < 32 || high > 127)
      return kBadPacket;
    raw_.push_back(static_cast<std::uint8_t>(high));
    const int low = header();
    if (low < 0)
      return fail(low);
    // Computed before header() appends the received check to raw_. That character is then covered
    // by the packet's own check but lies before bodyStart, outside the data.
    const std::string expect = BlockCheck(1, raw_.data(), raw_.size());
    const int headerCheck = header();
    if (headerCheck < 0)
      return fail(headerCheck);
    if (headerCheck != static_cast<std::uint8_t>(expect[0]))
      return kBadPacket;
    bodyLength = static_cast<std::size_t>(UnChar(high) * 95 + UnChar(low));
    if (bodyLength > kMaxLongLength)
      return kBadPacket;
  } else {
    if (UnChar(len) < 2)
      return kBadPacket;
    bodyLength = static_cast<std::size_t>(UnChar(len) - 2);
  }
  // Otherwise checkStart would fall before bodyStart and the data range would be reversed.
  if (bodyLength < checkLength)
    return kBadPacket;

  // The body in bulk; only a MARK inside it is looked at.
  const std::size_t bodyStart = raw_.size();
  std::size_t missing = bodyLength;
  while (missing > 0) {
    auto buffered = line_.Buffered();
    if (buffered.empty()) {
      const int r = line_.Fill(kCharTimeoutMs);
      if (r < 0)
        return r;
      continue;
    }
    const std::size_t take = std::min(missing, buffered.size());
    const void *mark = std::memchr(buffered.data(), kMark, take);
    if (mark) {
      // Consumes up to the MARK but not the MARK itself.
      line_.Consume(
          static_cast<std::size_t>(static_cast<const std::uint8_t *>(mark) - buffered.data()));
      return kRestart;
    }
    raw_.insert(raw_.end(), buffered.data(), buffered.data() + take);
    line_.Consume(take);
    missing -= take;
  }
  const std::size_t checkStart = raw_.size() - checkLength;
  const std::string expect = BlockCheck(checkType, raw_.data(), checkStart);
  if (std::memcmp(expect.data(), raw_.data() + checkStart, checkLength) != 0)
    return kBadPacket;
  packet.seq = UnChar(seq);
  packet.type = static_cast<char>(type);
  packet.data.assign(raw_.begin() + static_cast<std::ptrdiff_t>(bodyStart),
                     raw_.begin() + static_cast<std::ptrdiff_t>(checkStart));
  return kGood;
}

// Damaged packets are reported, not skipped, so that the caller can NAK them.
int PacketReader::Read(Packet &packet, int blockCheck, int timeoutMs) {
  int garbage = 0;
  for (;;) {
    // After garbage, silence means the packet went wrong: NAK it without the full wait.
    const int c = line_.Get(garbage > 0 ? kCharTimeoutMs : timeoutMs);
    if (c == kTimedOut && garbage > 0)
      return kBadPacket;
    if (c < 0)
      return c;
    if (c != kMark) {
      // Line ends, padding and flow control between packets are not garbage.
      if (c == '\r' || c == '\n' || c == 0 || c == 0x11 || c == 0x13)
        continue;
      if (++garbage > kMaxGarbage)
        return kBadPacket;
      continue;
    }
    const int r = ReadBody(packet, blockCheck);
    if (r == kRestart) {
      // A MARK inside the packet begins the one we resynchronise on.
      if (++garbage > kMaxGarbage)
        return kBadPacket;
      continue;
    }
    return r;
  }
}

} // namespace hostlink::transfer::kermit
