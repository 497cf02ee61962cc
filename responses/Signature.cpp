#include "responses/Signature.h"

#include <array>
#include <vector>

namespace responses {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";

constexpr std::array<unsigned char, 256> MakeValueTable() {
  std::array<unsigned char, 256> table{};
  for (int v = 0; v < 64; ++v)
    table[static_cast<unsigned char>(kAlphabet[v])] = static_cast<unsigned char>(v);
  return table; // ":" and everything outside the alphabet stay 0
}
constexpr std::array<unsigned char, 256> kValues = MakeValueTable();

constexpr std::array<unsigned char, 256> MakeReverseTable() {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) {
    int r = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (b & (1 << bit))
        r |= 0x80 >> bit;
    table[b] = static_cast<unsigned char>(r);
  }
  return table;
}
constexpr std::array<unsigned char, 256> kReversed = MakeReverseTable();

} // namespace

int SignatureCharValue(char c) {
  return kValues[static_cast<unsigned char>(c)];
}

std::optional<QByteArray> DecodeSignatureSection(const QByteArray &input) {
  const QByteArray section = input.left(kMaxSignatureSection);
  // The data ends at the first "$" after the opening one.
  const qsizetype closing = section.indexOf('$', 1);
  if (closing < 0 || closing <= kSignatureDataStart)
    return std::nullopt;

  // One pass over everything before the closing "$": a "$" starts copy mode and a ";"
  // value mode, both kept as they are; the other characters are copied in copy mode and
  // replaced by their alphabet value in value mode.
  std::vector<unsigned char> values(static_cast<size_t>(closing));
  bool valueMode = false;
  for (qsizetype i = 0; i < closing; ++i) {
    const auto c = static_cast<unsigned char>(section[i]);
    if (c == '$' || c == ';') {
      valueMode = c == ';';
      values[static_cast<size_t>(i)] = c;
    } else {
      values[static_cast<size_t>(i)] = valueMode ? kValues[c] : c;
    }
  }

  const qsizetype count = closing - kSignatureDataStart;
  const unsigned char *data = values.data() + kSignatureDataStart;
  QByteArray image;
  image.reserve((count + 3) / 4 * 3);
  // A last block cut short is filled with zero values, so only whole data bits are used.
  for (qsizetype at = 0; at < count; at += 4) {
    unsigned v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && at + i < count; ++i)
      v[i] = data[at + i];
    image += static_cast<char>(kReversed[(v[0] << 2 | v[1] >> 4) & 0xFF]);
    image += static_cast<char>(kReversed[((v[1] & 0x0F) << 4 | v[2] >> 2) & 0xFF]);
    image += static_cast<char>(kReversed[((v[2] & 0x03) << 6 | v[3]) & 0xFF]);
  }
  return image;
}

QByteArray EncodeSignatureSection(const QByteArray &hostBytes, const QByteArray &header) {
  QByteArray section = "$";
  section += header.left(6).leftJustified(6, ' ');
  section += ';';
  const auto byteAt = [&](qsizetype i) -> unsigned {
    return i < hostBytes.size() ? static_cast<unsigned char>(hostBytes[i]) : 0u;
  };
  for (qsizetype at = 0; at < hostBytes.size(); at += 3) {
    const unsigned triple = byteAt(at) << 16 | byteAt(at + 1) << 8 | byteAt(at + 2);
    for (int shift = 18; shift >= 0; shift -= 6)
      section += kAlphabet[(triple >> shift) & 0x3F];
  }
  section += '$';
  return section;
}

} // namespace responses
