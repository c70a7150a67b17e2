// CNameValue: a name and a value, used for variables, action parameters and page variables.
#pragma once

#include <utility>

#include "core/utf8_string.h"

class CNameValue {
 public:
  explicit CNameValue(const CUtf8String& n) : name(n) {}
  CNameValue(const CUtf8String& n, const CUtf8String& v) : name(n), value(v) {}
  CNameValue(CUtf8String&& n, CUtf8String&& v) noexcept : name(std::move(n)), value(std::move(v)) {}

  CUtf8String name;
  CUtf8String value;
};
