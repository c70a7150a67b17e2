#include "platform/unicode.h"

#include <cstring>

namespace quilla::unicode {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at s[i]; advances i past it. Invalid input yields U+FFFD and
// consumes exactly one byte.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra;
  char32_t cp;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    if (i + k >= s.size()) {
      ++i;
      return kReplacement;
    }
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp <= 0xFFFF && IsSurrogate(static_cast<char16_t>(cp)))) {
    ++i;
    return kReplacement;
  }
  i += extra + 1;
  return cp;
}

// Appends characters below 0x80, which are the same in either form.
template <class Out, class In>
void AppendAscii(Out& out, In ascii) {
  const size_t at = out.size();
  out.resize(at + ascii.size());
  auto* to = out.data() + at;
  for (size_t k = 0; k < ascii.size(); ++k) to[k] = static_cast<typename Out::value_type>(ascii[k]);
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    // A run of ASCII is copied as it is.
    size_t run = i;
    while (run < in.size() && static_cast<unsigned char>(in[run]) < 0x80) ++run;
    if (run > i) {
      AppendAscii(out, in.substr(i, run - i));
      i = run;
      continue;
    }
    const char32_t cp = DecodeUtf8(in, i);
    if (cp >= 0x10000) {
      out.push_back(HighSurrogateOf(cp));
      out.push_back(LowSurrogateOf(cp));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size() * 3);
  for (size_t i = 0; i < in.size();) {
    // A run of ASCII is copied as it is.
    size_t run = i;
    while (run < in.size() && in[run] < 0x80) ++run;
    if (run > i) {
      AppendAscii(out, in.substr(i, run - i));
      i = run;
      continue;
    }
    const char32_t cp = NextCodePoint(in.data(), in.size(), i);
    AppendUtf8(out, cp <= 0xFFFF && IsSurrogate(static_cast<char16_t>(cp)) ? kReplacement : cp);
  }
  return out;
}

}  // namespace quilla::unicode

int MultiByteToWideChar(UINT /*codePage*/, DWORD /*flags*/, const char* in, int inLen, char16_t* out, int outLen) {
  if (in == nullptr || outLen < 0) return 0;
  const size_t n = inLen < 0 ? std::strlen(in) + 1 : static_cast<size_t>(inLen);
  const std::u16string w = quilla::unicode::Utf8ToUtf16(std::string_view(in, n));
  if (out == nullptr || outLen == 0) return static_cast<int>(w.size());
  if (w.size() > static_cast<size_t>(outLen)) return 0;
  std::memcpy(out, w.data(), w.size() * sizeof(char16_t));
  return static_cast<int>(w.size());
}

int WideCharToMultiByte(UINT /*codePage*/, DWORD /*flags*/, const char16_t* in, int inLen, char* out, int outLen,
                        const char* /*defaultChar*/, BOOL* usedDefault) {
  if (usedDefault != nullptr) *usedDefault = FALSE;
  if (in == nullptr || outLen < 0) return 0;
  size_t n;
  if (inLen < 0) {
    n = 0;
    while (in[n] != 0) ++n;
    ++n;
  } else {
    n = static_cast<size_t>(inLen);
  }
  const std::string s = quilla::unicode::Utf16ToUtf8(std::u16string_view(in, n));
  if (out == nullptr || outLen == 0) return static_cast<int>(s.size());
  if (s.size() > static_cast<size_t>(outLen)) return 0;
  std::memcpy(out, s.data(), s.size());
  return static_cast<int>(s.size());
}
