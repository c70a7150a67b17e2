// CUtf8String: the program's narrow string. It holds UTF-8 bytes (no embedded NUL); every
// length, index and search counts bytes. Text goes to the screen through ToWide and comes back
// from the user through FromWide.
#pragma once

#include <string_view>
#include <utility>

#include "platform/afx.h"

class CUtf8String {
 public:
  CUtf8String() = default;
  CUtf8String(const char* text);  // NOLINT: implicit; a null pointer gives the empty string
  explicit CUtf8String(char byte);  // a NUL byte gives the empty string
  explicit CUtf8String(const CStringA& text) : m_str(text) {}
  explicit CUtf8String(CStringA&& text) noexcept : m_str(std::move(text)) {}
  // The bytes of the view, which must hold no NUL byte.
  explicit CUtf8String(std::string_view bytes) : m_str(bytes) {}
  CUtf8String(const CUtf8String&) = default;
  CUtf8String(CUtf8String&&) noexcept = default;
  virtual ~CUtf8String() = default;

  CUtf8String& operator=(const CUtf8String&) = default;
  CUtf8String& operator=(CUtf8String&&) noexcept = default;
  CUtf8String& operator=(const char* text);
  // The bytes of the view (no NUL byte) become the text, in the string's own storage.
  void Assign(std::string_view bytes) { m_str.SetString(bytes.data(), static_cast<int>(bytes.size())); }

  int GetLength() const { return m_str.GetLength(); }
  BOOL IsEmpty() const { return m_str.IsEmpty(); }
  BOOL operator==(const CUtf8String& other) const { return m_str == other.m_str; }
  BOOL operator!=(const CUtf8String& other) const { return !(m_str == other.m_str); }

  void Append(const CUtf8String& other) { m_str += other.m_str; }
  CUtf8String operator+(const CUtf8String& other) const;

  // The byte at 0 <= index <= length (the length gives the terminating 0); any other index
  // raises CInvalidArgException.
  char GetAt(int index) const;

  // First occurrence, or -1; an empty needle is found at the start position.
  int Find(const CUtf8String& needle) const;
  int Find(const CUtf8String& needle, int start) const;

  // Bytes first..last-1: empty when first >= last; a negative first counts as 0 with the same
  // count; cut at the end of the text.
  CUtf8String Substring(int first, int last) const;
  // Removes count bytes at index (clipped to the text); returns the new length.
  int Delete(int index, int count);

  // Leading blanks, one sign, then digits up to the first other byte; no digits give 0.
  // Values beyond the int range saturate.
  int ToInt() const;
  // The same rule for bytes (up to the end or a NUL byte).
  static int ParseInt(std::string_view text);
  static CUtf8String FromInt(int value);

  CStringA GetStringA() const { return m_str; }
  const char* GetString() const { return m_str.GetString(); }
  // A writable pointer to the bytes, or null when the text is empty.
  char* GetBuffer() { return m_str.GetBuffer(); }
  void ReleaseBuffer() { m_str.ReleaseBuffer(); }

  // UTF-8 to UTF-16 for the screen: every CR dropped, every LF written as CR LF.
  CString ToWide() const;
  // UTF-16 to UTF-8 from the user's input.
  static CUtf8String FromWide(const CString& text);

  // Writes value/1000 with 0 to 3 decimals into this string (0 to 2 rounded half up on the
  // absolute value, 3 exact; any other count keeps the previous text), puts the sign in front
  // (sign 1: "+" for >= 0 and "-" for < 0; otherwise "-" for < 0 only) and returns the text.
  CString FormatFixed(int value, int decimals, int sign);

 private:
  CStringA m_str;
};
