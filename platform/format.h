// printf-style formatting for the class library's strings (CString::Format, CStringA::Format,
// wsprintf). Arguments are captured with their types, so a conversion always reads the value
// that was passed: "%ld" prints a 64-bit value in full and a 32-bit one as it is, "%s" takes a
// wide or a narrow string. Conversions: d i u x X o c s S f F e E g G p %, with the flags
// - + blank # 0, a width and a precision (digits or *), and the length modifiers h l ll I64
// (read and ignored: the argument's own type decides).
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

namespace quilla::fmt {

struct Arg {
  enum class Kind { Signed, Unsigned, Double, Wide, Narrow, Char, Pointer };
  Kind kind = Kind::Signed;
  int bytes = 0;  // size of the integer argument, for %u and %x of negative values
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0;
  const char16_t* w = nullptr;
  const char* n = nullptr;
  const void* p = nullptr;
};

template <typename T>
concept HasWideString = requires(const T& t) {
  { t.GetString() } -> std::convertible_to<const char16_t*>;
};
template <typename T>
concept HasNarrowString = requires(const T& t) {
  { t.GetString() } -> std::convertible_to<const char*>;
};

template <typename T>
Arg MakeArg(const T& v) {
  Arg a;
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, char16_t> || std::is_same_v<U, char>) {
    a.kind = Arg::Kind::Char;
    a.i = static_cast<std::int64_t>(v);
    a.bytes = sizeof(U);
  } else if constexpr (std::is_same_v<U, bool>) {
    a.kind = Arg::Kind::Signed;
    a.i = v ? 1 : 0;
    a.bytes = 4;
  } else if constexpr (std::is_enum_v<U>) {
    a.kind = Arg::Kind::Signed;
    a.i = static_cast<std::int64_t>(v);
    a.bytes = 4;
  } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
    a.kind = Arg::Kind::Signed;
    a.i = v;
    a.bytes = sizeof(U);
  } else if constexpr (std::is_integral_v<U>) {
    a.kind = Arg::Kind::Unsigned;
    a.u = v;
    a.bytes = sizeof(U);
  } else if constexpr (std::is_floating_point_v<U>) {
    a.kind = Arg::Kind::Double;
    a.d = static_cast<double>(v);
  } else if constexpr (std::is_convertible_v<U, const char16_t*>) {
    a.kind = Arg::Kind::Wide;
    a.w = v;
  } else if constexpr (std::is_convertible_v<U, const char*>) {
    a.kind = Arg::Kind::Narrow;
    a.n = v;
  } else if constexpr (HasWideString<U>) {
    a.kind = Arg::Kind::Wide;
    a.w = v.GetString();
  } else if constexpr (HasNarrowString<U>) {
    a.kind = Arg::Kind::Narrow;
    a.n = v.GetString();
  } else if constexpr (std::is_pointer_v<U>) {
    a.kind = Arg::Kind::Pointer;
    a.p = static_cast<const void*>(v);
  } else {
    static_assert(sizeof(U) == 0, "unsupported format argument");
  }
  return a;
}

std::u16string FormatWide(const char16_t* format, const Arg* args, std::size_t count);
std::string FormatNarrow(const char* format, const Arg* args, std::size_t count);

template <typename... Args>
std::u16string Wide(const char16_t* format, const Args&... args) {
  const std::array<Arg, sizeof...(Args)> list{MakeArg(args)...};
  return FormatWide(format, list.data(), list.size());
}

template <typename... Args>
std::string Narrow(const char* format, const Args&... args) {
  const std::array<Arg, sizeof...(Args)> list{MakeArg(args)...};
  return FormatNarrow(format, list.data(), list.size());
}

}  // namespace quilla::fmt
