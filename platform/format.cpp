#include "platform/format.h"

#include <cstdio>
#include <string_view>

#include "platform/unicode.h"

namespace quilla::fmt {
namespace {

struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = -1;
  int precision = -1;
  char conv = 0;
};

std::int64_t AsSigned(const Arg& a) {
  switch (a.kind) {
    case Arg::Kind::Signed:
    case Arg::Kind::Char:
      return a.i;
    case Arg::Kind::Unsigned:
      return static_cast<std::int64_t>(a.u);
    case Arg::Kind::Double: {
      // Saturating conversion: NaN gives 0.
      if (!(a.d == a.d)) return 0;
      if (a.d >= 9.2233720368547758e18) return INT64_MAX;
      if (a.d <= -9.2233720368547758e18) return INT64_MIN;
      return static_cast<std::int64_t>(a.d);
    }
    case Arg::Kind::Pointer:
      return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(a.p));
    default:
      return 0;
  }
}

std::uint64_t AsUnsigned(const Arg& a) {
  if (a.kind == Arg::Kind::Unsigned) return a.u;
  const std::int64_t v = AsSigned(a);
  // A negative 32-bit argument reads as its 32-bit pattern, as C's %u and %x do.
  if (v < 0 && a.bytes > 0 && a.bytes < 8) {
    const std::uint64_t mask = (std::uint64_t{1} << (a.bytes * 8)) - 1;
    return static_cast<std::uint64_t>(v) & mask;
  }
  return static_cast<std::uint64_t>(v);
}

double AsDouble(const Arg& a) {
  switch (a.kind) {
    case Arg::Kind::Double:
      return a.d;
    case Arg::Kind::Unsigned:
      return static_cast<double>(a.u);
    default:
      return static_cast<double>(AsSigned(a));
  }
}

std::string CFormat(const Spec& s, const char* length, const char* conv) {
  std::string f = "%";
  if (s.left) f += '-';
  if (s.plus) f += '+';
  if (s.space) f += ' ';
  if (s.alt) f += '#';
  if (s.zero) f += '0';
  if (s.width >= 0) f += std::to_string(s.width);
  if (s.precision >= 0) {
    // Two appends: GCC 12 at -O3 warns (-Wrestrict) on "." + std::to_string(...).
    f += '.';
    f += std::to_string(s.precision);
  }
  f += length;
  f += conv;
  return f;
}

template <typename... T>
std::string Snprintf(const std::string& format, T... values) {
  char small[128];
  const int n = std::snprintf(small, sizeof small, format.c_str(), values...);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), format.c_str(), values...);
  big.resize(static_cast<size_t>(n));
  return big;
}

// Pads a converted string to the width.
template <typename Str>
void Pad(Str& out, const Str& text, const Spec& s) {
  const int len = static_cast<int>(text.size());
  const int pad = s.width > len ? s.width - len : 0;
  if (!s.left) out.append(static_cast<size_t>(pad), ' ');
  out += text;
  if (s.left) out.append(static_cast<size_t>(pad), ' ');
}

// The text of a %s argument in the output's encoding.
std::u16string StringArg(const Arg& a, std::u16string*) {
  if (a.kind == Arg::Kind::Wide) return a.w ? std::u16string(a.w) : std::u16string(u"(null)");
  if (a.kind == Arg::Kind::Narrow) return a.n ? unicode::Utf8ToUtf16(a.n) : std::u16string(u"(null)");
  return {};
}
std::string StringArg(const Arg& a, std::string*) {
  if (a.kind == Arg::Kind::Narrow) return a.n ? std::string(a.n) : std::string("(null)");
  if (a.kind == Arg::Kind::Wide) return a.w ? unicode::Utf16ToUtf8(a.w) : std::string("(null)");
  return {};
}

template <typename Str>
void AppendAscii(Str& out, const std::string& ascii) {
  for (char c : ascii) out.push_back(static_cast<typename Str::value_type>(static_cast<unsigned char>(c)));
}

template <typename Ch>
std::basic_string<Ch> Run(const Ch* format, const Arg* args, std::size_t count) {
  using Str = std::basic_string<Ch>;
  Str out;
  if (format == nullptr) return out;
  std::size_t next = 0;
  const Arg none{};
  auto take = [&]() -> const Arg& { return next < count ? args[next++] : none; };

  for (const Ch* p = format; *p != 0; ++p) {
    if (*p != '%') {
      out.push_back(*p);
      continue;
    }
    const Ch* start = p;
    ++p;
    if (*p == '%') {
      out.push_back('%');
      continue;
    }
    Spec s;
    for (;; ++p) {
      if (*p == '-') s.left = true;
      else if (*p == '+') s.plus = true;
      else if (*p == ' ') s.space = true;
      else if (*p == '#') s.alt = true;
      else if (*p == '0') s.zero = true;
      else break;
    }
    if (*p == '*') {
      const std::int64_t w = AsSigned(take());
      if (w < 0) {
        s.left = true;
        s.width = static_cast<int>(-w);
      } else {
        s.width = static_cast<int>(w);
      }
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') {
        s.width = (s.width < 0 ? 0 : s.width) * 10 + (*p - '0');
        if (s.width > 100000) s.width = 100000;
        ++p;
      }
    }
    if (*p == '.') {
      ++p;
      s.precision = 0;
      if (*p == '*') {
        const std::int64_t pr = AsSigned(take());
        s.precision = pr < 0 ? -1 : static_cast<int>(pr);
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') {
          s.precision = s.precision * 10 + (*p - '0');
          if (s.precision > 100000) s.precision = 100000;
          ++p;
        }
      }
    }
    // Length modifiers: the argument's own type decides, so they are skipped.
    for (;;) {
      if (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'q' || *p == 'j' || *p == 'z' || *p == 't') {
        ++p;
      } else if (*p == 'I' && p[1] == '6' && p[2] == '4') {
        p += 3;
      } else if (*p == 'I' && p[1] == '3' && p[2] == '2') {
        p += 3;
      } else {
        break;
      }
    }
    if (*p == 0) {
      // A cut-off conversion is written as it stands.
      for (const Ch* q = start; q < p; ++q) out.push_back(*q);
      break;
    }
    s.conv = static_cast<char>(*p);
    switch (*p) {
      case 'd':
      case 'i':
        AppendAscii(out, Snprintf(CFormat(s, "ll", "d"), static_cast<long long>(AsSigned(take()))));
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        const char conv[2] = {static_cast<char>(*p), 0};
        AppendAscii(out, Snprintf(CFormat(s, "ll", conv), static_cast<unsigned long long>(AsUnsigned(take()))));
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G': {
        const char conv[2] = {static_cast<char>(*p), 0};
        AppendAscii(out, Snprintf(CFormat(s, "", conv), AsDouble(take())));
        break;
      }
      case 'p':
        AppendAscii(out, Snprintf(CFormat(s, "", "p"), const_cast<void*>(take().p)));
        break;
      case 'c':
      case 'C': {
        const Arg& a = take();
        Str one;
        const std::int64_t v = AsSigned(a);
        if constexpr (sizeof(Ch) == 1) {
          if (v >= 0x80) {
            one = unicode::Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(v)));
          } else {
            one.push_back(static_cast<Ch>(v));
          }
        } else {
          one.push_back(static_cast<Ch>(v));
        }
        Pad(out, one, s);
        break;
      }
      case 's':
      case 'S': {
        Str text = StringArg(take(), static_cast<Str*>(nullptr));
        if (s.precision >= 0 && text.size() > static_cast<size_t>(s.precision)) text.resize(s.precision);
        Pad(out, text, s);
        break;
      }
      default:
        // An unknown conversion is written as it stands.
        for (const Ch* q = start; q <= p; ++q) out.push_back(*q);
        break;
    }
  }
  return out;
}

}  // namespace

std::u16string FormatWide(const char16_t* format, const Arg* args, std::size_t count) {
  return Run<char16_t>(format, args, count);
}

std::string FormatNarrow(const char* format, const Arg* args, std::size_t count) {
  return Run<char>(format, args, count);
}

}  // namespace quilla::fmt
