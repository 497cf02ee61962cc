// Undoing the sender's prefixing: plain runs, control and 8th-bit prefixes, repeat counts,
// and data that ends inside a prefix sequence.
#include "link/transfer/KermitCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hostlink::transfer::kermit::DecodeData;
using hostlink::transfer::kermit::Parameters;

std::vector<std::uint8_t> Bytes(const std::string &text) {
  return {text.begin(), text.end()};
}

// When ok is false, decoded is not compared, so it stays empty.
struct DecodeCase {
  const char *name;
  std::string encoded;
  bool ok;
  std::string decoded;
};

TEST(KermitDecode, PrefixesAndRepeats) {
  Parameters p;
  p.controlPrefix = '#';
  p.eighthBitPrefix = '&';
  p.repeatPrefix = '~';
  // A count character stands for its code minus 32: '%' is 37, so "~%y" gives five y, and "~~q"
  // gives 126 - 32 = 94 q, twice 188. The control prefix flips bit 6 and the 8th-bit prefix sets
  // bit 7: in "&#M", 'M' 0x4D becomes 0x0D and then 0x8D.
  const DecodeCase cases[] = {
      {"plain run", "hello world", true, "hello world"},
      {"control prefix", "a#Mb#J", true, "a\rb\n"},
      {"quoted prefix characters", "###&#~", true, "#&~"},
      {"8th bit", "&A&#M", true, "\xC1\x8D"},
      {"repeat", "x~%yz", true, "x" + std::string(5, 'y') + "z"},
      {"repeat of a prefixed byte", "~$&#@", true, std::string(4, '\x80')},
      {"long repeat then more", "~~q~~q!", true, std::string(188, 'q') + "!"},
      {"ends after a control prefix", "ab#", false, ""},
      {"ends after an 8th-bit prefix", "ab&", false, ""},
      {"ends inside a repeat", "ab~%", false, ""},
  };
  for (const DecodeCase &c : cases) {
    // The buffer starts with text in it to prove that DecodeData appends to its output and does
    // not clear it.
    std::vector<std::uint8_t> out = Bytes("kept:");
    const bool ok = DecodeData(Bytes(c.encoded), p, out);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (ok) {
      EXPECT_EQ(std::string(out.begin(), out.end()), "kept:" + c.decoded) << c.name;
    }
  }
}

// Only the control prefix is set, so '&' and '~' pass through as they are, while "#M" still
// becomes a carriage return.
TEST(KermitDecode, WithoutOptionalPrefixesTheirCharactersAreData) {
  Parameters p;
  p.controlPrefix = '#';
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(DecodeData(Bytes("&~#M"), p, out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "&~\r");
}

} // namespace
