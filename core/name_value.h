// CNameValue: a name and a value, used for variables, action parameters and page variables.
#pragma once

#include "core/utf8_string.h"

class CNameValue {
 public:
  explicit CNameValue(const CUtf8String& n) : name(n) {}
  CNameValue(const CUtf8String& n, const CUtf8String& v) : name(n), value(v) {}

  CUtf8String name;
  CUtf8String value;
};
