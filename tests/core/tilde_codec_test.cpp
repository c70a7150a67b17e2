#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

// The codec as defined, one symbol at a time: the plain form the table-driven loops are
// checked against.
std::string PlainEncode(const std::vector<unsigned char>& in, int alphabetIndex) {
  const char* alphabet = g_tildeAlphabets[alphabetIndex];
  std::string out = "~" + std::to_string(alphabetIndex);
  size_t i = 0;
  for (; i + 3 <= in.size(); i += 3) {
    out += alphabet[in[i] >> 2];
    out += alphabet[((in[i] & 3) << 4) | (in[i + 1] >> 4)];
    out += alphabet[((in[i + 1] & 15) << 2) | (in[i + 2] >> 6)];
    out += alphabet[in[i + 2] & 63];
  }
  if (in.size() - i == 1) {
    out += alphabet[in[i] >> 2];
    out += alphabet[(in[i] & 3) << 4];
  } else if (in.size() - i == 2) {
    out += alphabet[in[i] >> 2];
    out += alphabet[((in[i] & 3) << 4) | (in[i + 1] >> 4)];
    out += alphabet[(in[i + 1] & 15) << 2];
  }
  return out;
}

std::vector<unsigned char> PlainDecode(const std::string& text) {
  if (text.size() < 3 || text[0] != '~') return {};
  int alphabetIndex;
  if (text[1] == 'A') {
    alphabetIndex = 0;
  } else if (text[1] >= '0' && text[1] <= '9') {
    alphabetIndex = text[1] - '0';
  } else {
    return {};
  }
  const std::string alphabet = g_tildeAlphabets[alphabetIndex];
  auto value = [&](char c) {
    const size_t at = alphabet.find(c);
    return at == std::string::npos ? 0u : static_cast<unsigned>(at);
  };
  std::vector<unsigned char> out;
  for (size_t i = 2; i < text.size(); i += 4) {
    unsigned v[4] = {0, 0, 0, 0};
    for (size_t k = 0; k < 4 && i + k < text.size(); ++k) v[k] = value(text[i + k]);
    out.push_back(static_cast<unsigned char>((v[0] << 2) | (v[1] >> 4)));
    out.push_back(static_cast<unsigned char>((v[1] << 4) | (v[2] >> 2)));
    out.push_back(static_cast<unsigned char>((v[2] << 6) | v[3]));
  }
  return out;
}

// Restores the encoder's alphabet however a test ends.
struct AlphabetIndexGuard {
  ~AlphabetIndexGuard() { g_tildeAlphabetIndex = 1; }
};

TEST(TildeCodec, EncodesRandomBytesLikeThePlainEncoderInEveryAlphabet) {
  AlphabetIndexGuard guard;
  std::mt19937 rng(102);
  for (int alphabet = 0; alphabet < 10; ++alphabet) {
    g_tildeAlphabetIndex = alphabet;
    for (int round = 0; round < 400; ++round) {
      // Every length up to 80, then longer ones.
      const size_t n = round <= 80 ? static_cast<size_t>(round) : rng() % 5000;
      std::vector<unsigned char> in(n);
      for (auto& b : in) b = static_cast<unsigned char>(rng());
      // The documented size, with guard bytes after it that must stay untouched.
      const size_t size = ((n + 2) / 3 + 1) * 4;
      std::vector<char> out(size + 16, '\x5A');
      const int written = TildeEncodeBytes(out.data(), in.data(), static_cast<int>(n));
      const std::string expected = PlainEncode(in, alphabet);
      ASSERT_EQ(std::string(out.data(), static_cast<size_t>(written)), expected) << alphabet << " " << n;
      ASSERT_EQ(out[static_cast<size_t>(written)], '\0');
      ASSERT_TRUE(std::all_of(out.begin() + static_cast<long>(size), out.end(), [](char c) { return c == '\x5A'; }));
      if (n > 0 && std::find(in.begin(), in.end(), 0) == in.end()) {
        ASSERT_EQ(std::string(TildeEncode(CUtf8String(CStringA(std::string(in.begin(), in.end())))).GetString()),
                  expected);
      }
    }
  }
}

TEST(TildeCodec, DecodesRandomTextsLikeThePlainDecoder) {
  std::mt19937 rng(1102);
  const std::string markers = "A0123456789BZ~";
  for (int round = 0; round < 6000; ++round) {
    const size_t m = round <= 100 ? static_cast<size_t>(round % 50) : rng() % 3000;
    std::string text = "~";
    text += markers[rng() % markers.size()];
    const int alphabet = static_cast<int>(rng() % 10);
    for (size_t i = 0; i < m; ++i) {
      // Mostly symbols of an alphabet, now and then "*" or any byte at all.
      const unsigned kind = rng() % 16;
      text += kind == 0 ? '*' : kind == 1 ? static_cast<char>(rng()) : g_tildeAlphabets[alphabet][rng() % 64];
    }
    if (round % 97 == 0) text[0] = 'x';
    const std::vector<unsigned char> expected = PlainDecode(text);
    const size_t size = static_cast<size_t>(TildeDecodedSize(static_cast<int>(text.size())));
    // The processor's vector path where it has one, and the scalar path.
    for (const bool vector : {true, false}) {
      std::vector<unsigned char> out(size + 16, 0xA5);
      const int count = TildeDecodeBytesWith(out.data(), text.data(), static_cast<int>(text.size()), vector);
      ASSERT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + count), expected) << vector << text;
      // Nothing is written past the bytes returned.
      ASSERT_TRUE(std::all_of(out.begin() + count, out.end(), [](unsigned char c) { return c == 0xA5; }))
          << vector << text;
    }
    if (text.size() > 1 && text[0] == '~' && text.find('\0') == std::string::npos) {
      const std::string decoded(expected.begin(), std::find(expected.begin(), expected.end(), 0));
      ASSERT_EQ(std::string(TildeDecode(CUtf8String(CStringA(text))).GetString()), decoded) << text;
    }
  }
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
