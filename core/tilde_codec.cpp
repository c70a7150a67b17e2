#include "core/tilde_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr const char* kAlphabets[10] = {
#include "tilde_alphabets.inc"
};

// Symbol values by character for each alphabet; characters outside the alphabet (and "*")
// count as 0.
struct ReverseTables {
  std::array<std::array<unsigned char, 256>, 10> value{};
  constexpr ReverseTables() {
    for (int a = 0; a < 10; ++a) {
      for (int i = 0; i < 64; ++i) value[a][static_cast<unsigned char>(kAlphabets[a][i])] = static_cast<unsigned char>(i);
    }
  }
};
constexpr ReverseTables kReverse;

// The encoder's table: the two symbols of every 12-bit value, in memory order, for each
// alphabet, so that three bytes take two lookups and eight symbols one store.
struct PairTables {
  std::array<std::array<std::uint16_t, 4096>, 10> pair{};
  constexpr PairTables() {
    for (int a = 0; a < 10; ++a) {
      for (int v = 0; v < 4096; ++v) {
        const auto first = static_cast<std::uint16_t>(static_cast<unsigned char>(kAlphabets[a][v >> 6]));
        const auto second = static_cast<std::uint16_t>(static_cast<unsigned char>(kAlphabets[a][v & 63]));
        pair[a][v] = std::endian::native == std::endian::little ? static_cast<std::uint16_t>(first | second << 8)
                                                                : static_cast<std::uint16_t>(first << 8 | second);
      }
    }
  }
};
constexpr PairTables kPairs;

// The decoder's tables: a symbol's bits already at their places in the three bytes of its
// group of four, as a little-endian number holds them (the first byte lowest), one table for
// each place, so that a group is four lookups OR'ed.
struct PlacedTables {
  std::array<std::array<std::array<std::uint32_t, 256>, 4>, 10> placed{};
  constexpr PlacedTables() {
    for (int a = 0; a < 10; ++a) {
      for (int c = 0; c < 256; ++c) {
        const std::uint32_t v = kReverse.value[a][c];
        placed[a][0][c] = v << 2;                              // byte 0: a << 2
        placed[a][1][c] = (v >> 4) | (v & 15) << 12;           // byte 0: b >> 4; byte 1: b << 4
        placed[a][2][c] = (v >> 2) << 8 | (v & 3) << 22;       // byte 1: c >> 2; byte 2: c << 6
        placed[a][3][c] = v << 16;                             // byte 2: d
      }
    }
  }
};
constexpr PlacedTables kPlaced;

// Eight bytes in their order as one number, the first the most significant.
inline std::uint64_t LoadBigEndian64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

// Which alphabet a marker names, or -1.
int AlphabetOfMarker(char marker) {
  if (marker == 'A') return 0;
  if (marker >= '0' && marker <= '9') return marker - '0';
  return -1;
}

#if defined(__GNUC__) && defined(__x86_64__)
#define QUILLA_VECTOR_DECODE 1
// Byte j of a block's output is byte 2 - j % 3 of group j / 3's 32 bits.
constexpr std::array<unsigned char, 64> kPackOrder = [] {
  std::array<unsigned char, 64> order{};
  for (int j = 0; j < 48; ++j) order[j] = static_cast<unsigned char>(4 * (j / 3) + 2 - j % 3);
  return order;
}();

// Whole blocks of 64 symbols, while m - i holds one, through the processor's 64-byte byte
// lookup: 64 symbols to their values at once (the alphabets are ASCII; any other byte counts
// as 0), then the four values of each group packed into its three bytes as the scalar loop
// packs them. Writes 48 bytes a block, nothing past them; gives the symbols read.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int DecodeBlocksVbmi(unsigned char* out,
                                                                          const unsigned char* s, int m,
                                                                          int alphabet) {
  const unsigned char* table = kReverse.value[alphabet].data();
  const __m512i low = _mm512_loadu_si512(table);
  const __m512i high = _mm512_loadu_si512(table + 64);
  const __m512i pack = _mm512_loadu_si512(kPackOrder.data());
  const __m512i pairWeights = _mm512_set1_epi32(0x01400140);  // a * 64 + b, c * 64 + d
  const __m512i groupWeights = _mm512_set1_epi32(0x00011000);  // ab * 4096 + cd
  int i = 0;
  for (; i + 64 <= m; i += 64) {
    const __m512i symbols = _mm512_loadu_si512(s + i);
    const __mmask64 ascii = ~_mm512_movepi8_mask(symbols);
    const __m512i values = _mm512_maskz_mov_epi8(ascii, _mm512_permutex2var_epi8(low, symbols, high));
    const __m512i groups = _mm512_madd_epi16(_mm512_maddubs_epi16(values, pairWeights), groupWeights);
    _mm512_mask_storeu_epi8(out, (__mmask64{1} << 48) - 1, _mm512_maskz_permutexvar_epi8(~__mmask64{0}, pack, groups));
    out += 48;
  }
  return i;
}

bool CanDecodeBlocksVbmi() {
  static const bool can = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return can;
}
#endif

}  // namespace

const char* const g_tildeAlphabets[10] = {kAlphabets[0], kAlphabets[1], kAlphabets[2], kAlphabets[3],
                                          kAlphabets[4], kAlphabets[5], kAlphabets[6], kAlphabets[7],
                                          kAlphabets[8], kAlphabets[9]};
int g_tildeAlphabetIndex = 1;

int TildeEncodeBytes(char* out, const unsigned char* in, int n) {
  int index = g_tildeAlphabetIndex;
  if (index < 0 || index > 9) index = 1;
  const char* alphabet = kAlphabets[index];
  const std::uint16_t* pairs = kPairs.pair[index].data();
  char* o = out;
  *o++ = '~';
  *o++ = static_cast<char>('0' + index);
  int i = 0;
  // Six bytes (read as eight) give eight symbols.
  for (; i + 8 <= n; i += 6) {
    const std::uint64_t w = LoadBigEndian64(in + i);
    const std::uint16_t symbols[4] = {pairs[w >> 52], pairs[(w >> 40) & 0xFFF], pairs[(w >> 28) & 0xFFF],
                                      pairs[(w >> 16) & 0xFFF]};
    std::memcpy(o, symbols, sizeof symbols);
    o += 8;
  }
  for (; i + 3 <= n; i += 3) {
    const unsigned group = static_cast<unsigned>(in[i]) << 16 | static_cast<unsigned>(in[i + 1]) << 8 | in[i + 2];
    const std::uint16_t symbols[2] = {pairs[group >> 12], pairs[group & 0xFFF]};
    std::memcpy(o, symbols, sizeof symbols);
    o += 4;
  }
  const int rest = n - i;
  if (rest == 1) {
    const unsigned b0 = in[i];
    *o++ = alphabet[b0 >> 2];
    *o++ = alphabet[(b0 & 3) << 4];
  } else if (rest == 2) {
    const unsigned b0 = in[i], b1 = in[i + 1];
    *o++ = alphabet[b0 >> 2];
    *o++ = alphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *o++ = alphabet[(b1 & 15) << 2];
  }
  *o = 0;
  return static_cast<int>(o - out);
}

int TildeDecodeBytes(unsigned char* out, const char* text, int len) {
  return TildeDecodeBytesWith(out, text, len, true);
}

int TildeDecodeBytesWith(unsigned char* out, const char* text, int len, bool vector) {
  if (text == nullptr || len < 3 || text[0] != '~') return 0;
  const int alphabet = AlphabetOfMarker(text[1]);
  if (alphabet < 0) return 0;
  const unsigned char* table = kReverse.value[alphabet].data();
  const std::uint32_t* t0 = kPlaced.placed[alphabet][0].data();
  const std::uint32_t* t1 = kPlaced.placed[alphabet][1].data();
  const std::uint32_t* t2 = kPlaced.placed[alphabet][2].data();
  const std::uint32_t* t3 = kPlaced.placed[alphabet][3].data();
  const auto* s = reinterpret_cast<const unsigned char*>(text + 2);
  const int m = len - 2;
  unsigned char* o = out;
  int i = 0;
#if QUILLA_VECTOR_DECODE
  if (vector && m >= 64 && CanDecodeBlocksVbmi()) {
    i = DecodeBlocksVbmi(o, s, m, alphabet);
    o += i / 4 * 3;
  }
#else
  (void)vector;
#endif
  if constexpr (std::endian::native == std::endian::little) {
    // Two groups (eight symbols read at once) give six bytes in one eight-byte store, while
    // two more full groups follow to overwrite its last two bytes: nothing is written past
    // the bytes returned.
    for (; i + 16 <= m; i += 8) {
      std::uint64_t symbols;
      std::memcpy(&symbols, s + i, sizeof symbols);
      const std::uint64_t first = t0[symbols & 0xFF] | t1[(symbols >> 8) & 0xFF] | t2[(symbols >> 16) & 0xFF] |
                                  t3[(symbols >> 24) & 0xFF];
      const std::uint64_t second = t0[(symbols >> 32) & 0xFF] | t1[(symbols >> 40) & 0xFF] |
                                   t2[(symbols >> 48) & 0xFF] | t3[symbols >> 56];
      const std::uint64_t bytes = first | second << 24;
      std::memcpy(o, &bytes, sizeof bytes);
      o += 6;
    }
  }
  for (; i + 4 <= m; i += 4) {
    const unsigned a = table[s[i]], b = table[s[i + 1]], c = table[s[i + 2]], d = table[s[i + 3]];
    o[0] = static_cast<unsigned char>((a << 2) | (b >> 4));
    o[1] = static_cast<unsigned char>((b << 4) | (c >> 2));
    o[2] = static_cast<unsigned char>((c << 6) | d);
    o += 3;
  }
  if (i < m) {
    unsigned v[4] = {0, 0, 0, 0};
    for (int k = 0; i + k < m; ++k) v[k] = table[s[i + k]];
    o[0] = static_cast<unsigned char>((v[0] << 2) | (v[1] >> 4));
    o[1] = static_cast<unsigned char>((v[1] << 4) | (v[2] >> 2));
    o[2] = static_cast<unsigned char>((v[2] << 6) | v[3]);
    o += 3;
  }
  return static_cast<int>(o - out);
}

int TildeDecodedSize(int n) { return (n + 3) / 4 * 3 + 1; }

CUtf8String TildeEncode(const CUtf8String& text) {
  const int n = text.GetLength();
  if (n == 0) return CUtf8String();
  // Encoded straight into the string's own storage: no second copy, no length scan.
  std::string out(static_cast<size_t>(((n + 2) / 3 + 1) * 4), '\0');
  const int written = TildeEncodeBytes(out.data(), reinterpret_cast<const unsigned char*>(text.GetString()), n);
  out.resize(static_cast<size_t>(written));
  return CUtf8String(CStringA(std::move(out)));
}

CUtf8String TildeDecode(const CUtf8String& text) {
  const int n = text.GetLength();
  if (n <= 1 || text.GetAt(0) != '~') return text;
  return TildeDecodeText(text.GetString(), n);
}

CUtf8String TildeDecodeText(const char* text, int n) {
  if (n <= 0) return CUtf8String();
  if (n == 1 || text[0] != '~') return CUtf8String(CStringA(std::string_view(text, static_cast<size_t>(n))));
  std::string out(static_cast<size_t>(TildeDecodedSize(n)), '\0');
  const int count = TildeDecodeBytes(reinterpret_cast<unsigned char*>(out.data()), text, n);
  // The text ends at its first NUL byte (the zero padding of a short final group included).
  const size_t nul = out.find('\0');
  out.resize(std::min(nul, static_cast<size_t>(count)));
  return CUtf8String(CStringA(std::move(out)));
}

void TildeDecodeInto(std::string_view text, CUtf8String* out) {
  if (IsTildeEncoded(text)) {
    *out = TildeDecodeText(text.data(), static_cast<int>(text.size()));
  } else {
    out->Assign(text);
  }
}

BOOL IsAsciiText(const CUtf8String& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.GetString());
  for (; *p != 0; ++p)
    if (*p >= 0x80) return FALSE;
  return TRUE;
}

void Rc4SetKey(Rc4State* state, int keyLen, const unsigned char* key) {
  for (int i = 0; i < 256; ++i) state->s[i] = i;
  state->x = 0;
  state->y = 0;
  // An empty key has no bytes to repeat: the schedule then mixes the state alone instead of
  // dividing by a zero length.
  int j = 0;
  for (int i = 0; i < 256; ++i) {
    const int k = (keyLen > 0 && key != nullptr) ? key[i % keyLen] : 0;
    j = (j + state->s[i] + k) & 0xFF;
    const int t = state->s[i];
    state->s[i] = state->s[j];
    state->s[j] = t;
  }
}

void Rc4Crypt(Rc4State* state, unsigned len, const unsigned char* in, unsigned char* out) {
  int x = state->x;
  int y = state->y;
  int* s = state->s;
  for (unsigned i = 0; i < len; ++i) {
    x = (x + 1) & 0xFF;
    const int sx = s[x];
    y = (y + sx) & 0xFF;
    const int sy = s[y];
    s[x] = sy;
    s[y] = sx;
    out[i] = static_cast<unsigned char>(in[i] ^ s[(sx + sy) & 0xFF]);
  }
  state->x = x;
  state->y = y;
}

CUtf8String EncryptAndEncode(const CUtf8String& key, const CUtf8String& data) {
  const int keyLen = key.GetLength();
  const int dataLen = data.GetLength();
  std::unique_ptr<unsigned char[]> keyBytes(new unsigned char[static_cast<size_t>(keyLen) + 1]());
  std::unique_ptr<unsigned char[]> dataBytes(new unsigned char[static_cast<size_t>(dataLen) + 1]());
  std::unique_ptr<unsigned char[]> cipher(new unsigned char[static_cast<size_t>(dataLen) + 1]());
  if (keyLen > 0) std::memcpy(keyBytes.get(), key.GetString(), static_cast<size_t>(keyLen));
  if (dataLen > 0) std::memcpy(dataBytes.get(), data.GetString(), static_cast<size_t>(dataLen));
  Rc4State state;
  Rc4SetKey(&state, keyLen, keyBytes.get());
  Rc4Crypt(&state, static_cast<unsigned>(dataLen), dataBytes.get(), cipher.get());
  std::unique_ptr<char[]> text(new char[static_cast<size_t>(((dataLen + 2) / 3 + 1) * 4)]);
  TildeEncodeBytes(text.get(), cipher.get(), dataLen);
  return CUtf8String(text.get());
}
