// CNameValue: a name and a value, used for variables, action parameters and page variables.
#pragma once

#include <string_view>
#include <utility>

#include "core/utf8_string.h"

class CNameValue {
 public:
  CNameValue() = default;
  explicit CNameValue(const CUtf8String& n) : name(n) {}
  CNameValue(const CUtf8String& n, const CUtf8String& v) : name(n), value(v) {}
  CNameValue(CUtf8String&& n, CUtf8String&& v) noexcept : name(std::move(n)), value(std::move(v)) {}
  // From the bytes of the name and the value (no NUL byte in either).
  struct FromBytes {};
  CNameValue(FromBytes, std::string_view n, std::string_view v) : name(n), value(v) {}

  CUtf8String name;
  CUtf8String value;
};
