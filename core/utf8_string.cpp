#include "core/utf8_string.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

CUtf8String::CUtf8String(const char* text) : m_str(text) {}

CUtf8String::CUtf8String(char byte) {
  if (byte != 0) m_str = CStringA(byte, 1);
}

CUtf8String& CUtf8String::operator=(const char* text) {
  m_str = text;
  return *this;
}

CUtf8String CUtf8String::operator+(const CUtf8String& other) const {
  CUtf8String r(*this);
  r.Append(other);
  return r;
}

char CUtf8String::GetAt(int index) const {
  if (index == GetLength()) return 0;
  if (index < 0 || index > GetLength()) AfxThrowInvalidArgException();
  return m_str.GetAt(index);
}

int CUtf8String::Find(const CUtf8String& needle) const { return m_str.Find(needle.m_str.GetString(), 0); }

int CUtf8String::Find(const CUtf8String& needle, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  return m_str.Find(needle.m_str.GetString(), start);
}

CUtf8String CUtf8String::Substring(int first, int last) const {
  if (first >= last) return CUtf8String();
  const std::int64_t count = static_cast<std::int64_t>(last) - first;
  return CUtf8String(m_str.Mid(first, count > INT_MAX ? INT_MAX : static_cast<int>(count)));
}

int CUtf8String::Delete(int index, int count) { return m_str.Delete(index, count); }

int CUtf8String::ToInt() const { return ParseInt(std::string_view(m_str.GetString(), static_cast<size_t>(GetLength()))); }

int CUtf8String::ParseInt(std::string_view text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') return text[0] - '0';  // the usual flag or type
  const char* p = text.data();
  const char* const end = p + text.size();
  // Blanks: the space, and tab, line feed, vertical tab, form feed and carriage return (9-13).
  while (p < end && (*p == ' ' || static_cast<unsigned char>(*p - '\t') <= '\r' - '\t')) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  std::int64_t v = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    if (v > static_cast<std::int64_t>(INT_MAX) + 1) v = static_cast<std::int64_t>(INT_MAX) + 1;
    ++p;
  }
  if (negative) v = -v;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

CUtf8String CUtf8String::FromInt(int value) {
  CStringA s;
  s.Format("%d", value);
  return CUtf8String(s);
}

CString CUtf8String::ToWide() const {
  const int n = GetLength();
  if (n == 0) return CString();
  const int capacity = 2 * n + 1;
  std::unique_ptr<char16_t[]> buffer(new (std::nothrow) char16_t[static_cast<size_t>(capacity)]);
  if (!buffer) return CString();
  const int units = MultiByteToWideChar(CP_UTF8, 0, m_str.GetString(), n, buffer.get(), capacity);
  if (units <= 0) return CString();
  CString w(buffer.get(), units);
  w.Remove(u'\r');
  w.Replace(u"\n", u"\r\n");
  return w;
}

CUtf8String CUtf8String::FromWide(const CString& text) {
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text.GetString(), -1, nullptr, 0, nullptr, nullptr);
  if (needed < 1) return CUtf8String();
  const size_t size = static_cast<size_t>(needed) + 5;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]());
  if (!buffer) return CUtf8String();
  WideCharToMultiByte(CP_UTF8, 0, text.GetString(), -1, buffer.get(), needed, nullptr, nullptr);
  return CUtf8String(buffer.get());
}

CString CUtf8String::FormatFixed(int value, int decimals, int sign) {
  // 64 bits, so that the absolute value of INT_MIN is representable.
  const long long v = value < 0 ? -static_cast<long long>(value) : value;
  const long long ip = v / 1000;
  const long long r = v % 1000;
  switch (decimals) {
    case 0:
      m_str.Format("%ld", (v + 500) / 1000);
      break;
    case 1:
      if (r + 50 >= 1000) {
        m_str.Format("%ld.%ld", ip + 1, 0);
      } else {
        m_str.Format("%ld.%ld", ip, (r + 50) / 100);
      }
      break;
    case 2: {
      const long long whole = ip + (r + 5) / 1000;
      const long long first = ((r / 100) + ((r % 100) + 5) / 100) % 10;
      const long long second = ((r % 100) + 5 >= 100) ? 0 : ((r % 100) + 5) / 10;
      m_str.Format("%ld.%ld%ld", whole, first, second);
      break;
    }
    case 3:
      m_str.Format("%ld.%ld%ld%ld", ip, r / 100, (v % 100) / 10, v % 10);
      break;
    default:
      break;
  }
  if (sign == 1) {
    m_str.Insert(0, value >= 0 ? "+" : "-");
  } else if (value < 0) {
    m_str.Insert(0, "-");
  }
  return ToWide();
}
