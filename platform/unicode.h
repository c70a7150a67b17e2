// Conversions between UTF-8 and UTF-16, as the device's code-page functions do them.
//
// Rules for bad input (the device leaves them to the implementation, so they are fixed here):
// - UTF-8 to UTF-16: every byte that does not start a well-formed sequence (stray continuation
//   bytes, truncated sequences, overlong forms, surrogate code points, values above U+10FFFF)
//   becomes one U+FFFD, and decoding resumes at the next byte.
// - UTF-16 to UTF-8: a lone surrogate becomes U+FFFD (EF BF BD).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// Returns the number of UTF-16 units written (or needed, when out is null or outLen is 0).
// A byte count of -1 converts up to and including the terminating NUL. Returns 0 on failure
// (an output buffer too small, a null input).
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* in, int inLen, char16_t* out, int outLen);

// Returns the number of bytes written (or needed, when out is null or outLen is 0). A unit
// count of -1 converts up to and including the terminating NUL, which is counted.
int WideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* in, int inLen, char* out, int outLen,
                        const char* defaultChar, BOOL* usedDefault);

namespace quilla::unicode {
std::u16string Utf8ToUtf16(std::string_view in);
std::string Utf16ToUtf8(std::u16string_view in);

// UTF-16 surrogates: a code point above U+FFFF is a high unit (D800-DBFF) followed by a low one
// (DC00-DFFF).
constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }
constexpr bool IsSurrogate(char16_t c) { return c >= 0xD800 && c < 0xE000; }
constexpr char32_t CombineSurrogates(char16_t high, char16_t low) {
  return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
}
// The pair of a code point above U+FFFF.
constexpr char16_t HighSurrogateOf(char32_t cp) { return static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)); }
constexpr char16_t LowSurrogateOf(char32_t cp) { return static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)); }

// The code point at s[i] of the n units, i moved past it: a surrogate pair gives the code point
// it stands for, any other unit (a lone surrogate too) itself.
template <typename Index>
constexpr char32_t NextCodePoint(const char16_t* s, Index n, Index& i) {
  const char16_t c = s[i++];
  if (IsHighSurrogate(c) && i < n && IsLowSurrogate(s[i])) return CombineSurrogates(c, s[i++]);
  return c;
}
}  // namespace quilla::unicode
