#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/tilde_codec.h"

namespace {

std::string Hex(const unsigned char* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

TEST(TildeAlphabets, DeploymentTableIsTenDistinctPermutations) {
  const std::string plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::set<std::string> seen;
  for (const char* alphabet : g_tildeAlphabets) {
    std::string a(alphabet);
    ASSERT_EQ(a.size(), 64u);
    EXPECT_NE(a, plain);
    std::string sorted = a;
    std::sort(sorted.begin(), sorted.end());
    std::string want = plain;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sorted, want);
    seen.insert(a);
  }
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(g_tildeAlphabetIndex, 1);
}

TEST(TildeCodec, EncodedLengthsAndMarker) {
  EXPECT_TRUE(TildeEncode(CUtf8String("")).IsEmpty());
  const struct {
    const char* text;
    int length;
  } cases[] = {{"a", 4}, {"ab", 5}, {"abc", 6}, {"abcd", 8}};
  for (const auto& c : cases) {
    const CUtf8String e = TildeEncode(CUtf8String(c.text));
    EXPECT_EQ(e.GetLength(), c.length) << c.text;
    EXPECT_EQ(e.Substring(0, 2), CUtf8String("~1"));
  }
}

TEST(TildeCodec, RoundTripEveryLengthModThreeWithHighBytes) {
  for (int n = 1; n <= 50; ++n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(0x80 + (i * 37 + n) % 0x7F);  // 0x80..0xFE, no NUL
    const CUtf8String text(bytes.c_str());
    const CUtf8String encoded = TildeEncode(text);
    EXPECT_EQ(TildeDecode(encoded), text) << "length " << n;
  }
}

TEST(TildeCodec, DecodeRulesForNonEncodedAndBrokenTexts) {
  EXPECT_EQ(TildeDecode(CUtf8String("~")), CUtf8String("~"));
  EXPECT_EQ(TildeDecode(CUtf8String("")), CUtf8String(""));
  EXPECT_EQ(TildeDecode(CUtf8String("plain")), CUtf8String("plain"));
  EXPECT_EQ(TildeDecode(CUtf8String("x~1abc")), CUtf8String("x~1abc"));
  EXPECT_TRUE(TildeDecode(CUtf8String("~1")).IsEmpty());
  EXPECT_TRUE(TildeDecode(CUtf8String("~Babcd")).IsEmpty());

  // Marker "A" names alphabet 0, the same as "0".
  const CUtf8String encoded = TildeEncode(CUtf8String("Quilla 中文"));
  g_tildeAlphabetIndex = 0;
  const CUtf8String zero = TildeEncode(CUtf8String("Quilla 中文"));
  g_tildeAlphabetIndex = 1;
  ASSERT_EQ(zero.Substring(0, 2), CUtf8String("~0"));
  CUtf8String withA("~A");
  withA.Append(zero.Substring(2, zero.GetLength()));
  EXPECT_EQ(TildeDecode(withA), CUtf8String("Quilla 中文"));
  EXPECT_EQ(TildeDecode(encoded), CUtf8String("Quilla 中文"));
  EXPECT_FALSE(encoded == zero);
}

TEST(TildeCodec, DecodeBytesCountsAndStarAsZero) {
  unsigned char out[16] = {};
  const CUtf8String one = TildeEncode(CUtf8String("\xE4"));
  EXPECT_EQ(TildeDecodeBytes(out, one.GetString(), one.GetLength()), 3);
  EXPECT_EQ(out[0], 0xE4);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(TildeDecodeBytes(out, "~1", 2), 0);
  EXPECT_EQ(TildeDecodeBytes(out, "x1ab", 4), 0);
  EXPECT_EQ(TildeDecodeBytes(out, "~Zab", 4), 0);

  // "*" and characters outside the alphabet count as 0: four of them decode to three zero bytes.
  const char* zeros = "~1****";
  EXPECT_EQ(TildeDecodeBytes(out, zeros, 6), 3);
  EXPECT_EQ(Hex(out, 3), "000000");
  const std::string symbol0(1, g_tildeAlphabets[1][0]);
  const std::string same = "~1" + symbol0 + symbol0 + symbol0 + symbol0;
  unsigned char out2[16] = {};
  TildeDecodeBytes(out2, same.c_str(), static_cast<int>(same.size()));
  EXPECT_EQ(Hex(out2, 3), "000000");
  const char* strange = "~1!!\x80\xFF";
  EXPECT_EQ(TildeDecodeBytes(out, strange, 6), 3);
  EXPECT_EQ(Hex(out, 3), "000000");

  EXPECT_EQ(TildeDecodedSize(0), 1);
  EXPECT_EQ(TildeDecodedSize(6), 7);
  EXPECT_EQ(TildeDecodedSize(8), 7);
}

TEST(TildeCodec, KnownEncodingUsesBase64BitOrder) {
  // "Man" is 010011 010110 000101 101110 in base64's bit order: symbols 19, 22, 5, 46.
  const char* a = g_tildeAlphabets[1];
  const std::string want = std::string("~1") + a[19] + a[22] + a[5] + a[46];
  EXPECT_EQ(std::string(TildeEncode(CUtf8String("Man")).GetString()), want);
  const std::string wantM = std::string("~1") + a[19] + a[16];
  EXPECT_EQ(std::string(TildeEncode(CUtf8String("M")).GetString()), wantM);
}

TEST(TildeCodec, IsAsciiText) {
  EXPECT_TRUE(IsAsciiText(CUtf8String("")));
  EXPECT_TRUE(IsAsciiText(CUtf8String("A&b=c ~\x7F")));
  EXPECT_FALSE(IsAsciiText(CUtf8String("a\x80")));
  EXPECT_FALSE(IsAsciiText(CUtf8String("中")));
}

// RFC 6229 keystreams (the cipher of zero bytes is the keystream).
TEST(Rc4, PublishedTestVectors) {
  struct Case {
    std::vector<unsigned char> key;
    unsigned offset;
    const char* keystream;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5}, 0, "b2396305f03dc027ccc3524a0a1118a8"},
      {{1, 2, 3, 4, 5}, 16, "6982944f18fc82d589c403a47a0d0919"},
      {{1, 2, 3, 4, 5}, 4096, "ff25b58995996707e51fbdf08b34d875"},
      {{1, 2, 3, 4, 5, 6, 7, 8}, 0, "97ab8a1bf0afb96132f2f67258da15a8"},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 4096, "a36a4c301ae8ac13610ccbc12256cacc"},
  };
  for (const Case& c : cases) {
    Rc4State state;
    Rc4SetKey(&state, static_cast<int>(c.key.size()), c.key.data());
    std::vector<unsigned char> zeros(c.offset + 16, 0), out(c.offset + 16, 0);
    // In two calls, so that the state carried between calls is part of the check.
    Rc4Crypt(&state, c.offset / 2, zeros.data(), out.data());
    Rc4Crypt(&state, c.offset - c.offset / 2 + 16, zeros.data(), out.data() + c.offset / 2);
    EXPECT_EQ(Hex(out.data() + c.offset, 16), c.keystream) << "offset " << c.offset;
  }
}

TEST(Rc4, EncryptAndEncodeIsStableAndReversible) {
  const CUtf8String key("secret"), data("123456");
  const CUtf8String a = EncryptAndEncode(key, data);
  EXPECT_EQ(a, EncryptAndEncode(key, data));
  EXPECT_EQ(a.Substring(0, 2), CUtf8String("~1"));
  EXPECT_EQ(a.GetLength(), 2 + 8);

  unsigned char raw[16] = {};
  const int n = TildeDecodeBytes(raw, a.GetString(), a.GetLength());
  ASSERT_EQ(n, 6);
  Rc4State state;
  Rc4SetKey(&state, key.GetLength(), reinterpret_cast<const unsigned char*>(key.GetString()));
  unsigned char plain[6];
  Rc4Crypt(&state, 6, raw, plain);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), 6), "123456");
}

TEST(Rc4, EmptyKeyIsDefined) {
  // No caller passes an empty key; if one did, the schedule must not divide by zero.
  Rc4State state;
  Rc4SetKey(&state, 0, nullptr);
  const CUtf8String e = EncryptAndEncode(CUtf8String(""), CUtf8String("abc"));
  EXPECT_EQ(e.GetLength(), 6);
}

}  // namespace
