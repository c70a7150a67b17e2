// The class library's strings: CString holds UTF-16 text (what is shown on screen), CStringA
// holds bytes (UTF-8 text without embedded NUL bytes). Both have value semantics. Positions and
// lengths count UTF-16 units and bytes respectively.
#pragma once

#include <string>
#include <string_view>

#include "platform/format.h"
#include "platform/wintypes.h"

class CString {
 public:
  CString() = default;
  CString(const char16_t* text) : s_(text ? text : u"") {}  // NOLINT: implicit as in the class library
  CString(const char16_t* text, int length);
  CString(char16_t ch, int repeat = 1);
  CString(std::u16string text) : s_(std::move(text)) {}  // NOLINT
  CString(std::u16string_view text) : s_(text) {}          // NOLINT
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(const char16_t* text) {
    s_ = text ? text : u"";
    return *this;
  }
  CString& operator=(char16_t ch) {
    s_.assign(1, ch);
    return *this;
  }

  int GetLength() const { return static_cast<int>(s_.size()); }
  BOOL IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  const char16_t* GetString() const { return s_.c_str(); }
  operator const char16_t*() const { return s_.c_str(); }  // NOLINT: LPCTSTR conversion
  const std::u16string& Str() const { return s_; }

  // The unit at the index; an index outside 0..length-1 raises CInvalidArgException.
  char16_t GetAt(int index) const;
  void SetAt(int index, char16_t ch);
  char16_t operator[](int index) const { return GetAt(index); }

  CString& operator+=(const CString& other) {
    s_ += other.s_;
    return *this;
  }
  CString& operator+=(const char16_t* text) {
    if (text) s_ += text;
    return *this;
  }
  CString& operator+=(char16_t ch) {
    s_ += ch;
    return *this;
  }
  void Append(const CString& other) { s_ += other.s_; }
  void AppendChar(char16_t ch) { s_ += ch; }

  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend CString operator+(const CString& a, const char16_t* b) { return CString(a.s_ + (b ? b : u"")); }
  friend CString operator+(const char16_t* a, const CString& b) { return CString((a ? a : u"") + b.s_); }
  friend CString operator+(const CString& a, char16_t b) { return CString(a.s_ + b); }
  friend CString operator+(char16_t a, const CString& b) { return CString(std::u16string(1, a) + b.s_); }

  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, const char16_t* b) { return a.s_ == (b ? b : u""); }
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

  // <0, 0, >0 by UTF-16 unit order; CompareNoCase folds ASCII letters.
  int Compare(const char16_t* other) const;
  int CompareNoCase(const char16_t* other) const;

  // -1 when absent; a start outside 0..length gives -1.
  int Find(char16_t ch, int start = 0) const;
  int Find(const char16_t* sub, int start = 0) const;
  int ReverseFind(char16_t ch) const;
  int FindOneOf(const char16_t* chars) const;

  // The class library's part rules: a negative start counts as 0, a negative count as 0, and
  // the part is cut at the end of the text.
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;

  int Replace(char16_t oldCh, char16_t newCh);
  int Replace(const char16_t* oldText, const char16_t* newText);
  int Remove(char16_t ch);
  int Insert(int index, char16_t ch);
  int Insert(int index, const char16_t* text);
  int Delete(int index, int count = 1);
  CString& MakeLower();
  CString& MakeUpper();
  CString& Trim();
  CString& TrimLeft();
  CString& TrimRight();

  // A writable buffer of at least minLength units (plus the NUL); ReleaseBuffer(-1) sets the
  // length to the first NUL, ReleaseBuffer(n) to n.
  char16_t* GetBuffer(int minLength = 0);
  char16_t* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  template <typename... Args>
  void Format(const char16_t* format, const Args&... args) {
    s_ = quilla::fmt::Wide(format, args...);
  }
  template <typename... Args>
  void AppendFormat(const char16_t* format, const Args&... args) {
    s_ += quilla::fmt::Wide(format, args...);
  }

 private:
  std::u16string s_;
};

class CStringA {
 public:
  CStringA() = default;
  CStringA(const char* text) : s_(text ? text : "") {}  // NOLINT: implicit as in the class library
  CStringA(const char* text, int length);
  CStringA(char ch, int repeat = 1);
  CStringA(std::string text) : s_(std::move(text)) {}  // NOLINT
  CStringA(std::string_view text) : s_(text) {}          // NOLINT
  CStringA(const CStringA&) = default;
  CStringA(CStringA&&) noexcept = default;
  CStringA& operator=(const CStringA&) = default;
  CStringA& operator=(CStringA&&) noexcept = default;
  CStringA& operator=(const char* text) {
    s_ = text ? text : "";
    return *this;
  }

  int GetLength() const { return static_cast<int>(s_.size()); }
  BOOL IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  const char* GetString() const { return s_.c_str(); }
  operator const char*() const { return s_.c_str(); }  // NOLINT: LPCSTR conversion
  const std::string& Str() const { return s_; }

  char GetAt(int index) const;
  void SetAt(int index, char ch);

  CStringA& operator+=(const CStringA& other) {
    s_ += other.s_;
    return *this;
  }
  CStringA& operator+=(const char* text) {
    if (text) s_ += text;
    return *this;
  }
  CStringA& operator+=(char ch) {
    s_ += ch;
    return *this;
  }
  friend CStringA operator+(const CStringA& a, const CStringA& b) { return CStringA(a.s_ + b.s_); }
  friend bool operator==(const CStringA& a, const CStringA& b) { return a.s_ == b.s_; }
  friend bool operator==(const CStringA& a, const char* b) { return a.s_ == (b ? b : ""); }

  // The length bytes at text become the whole text.
  void SetString(const char* text, int length) {
    if (length <= 0) {
      s_.clear();
    } else {
      s_.assign(text, static_cast<size_t>(length));
    }
  }

  int Compare(const char* other) const;
  int Find(char ch, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char ch) const;
  CStringA Mid(int first) const;
  CStringA Mid(int first, int count) const;
  CStringA Left(int count) const;
  CStringA Right(int count) const;
  int Replace(const char* oldText, const char* newText);
  int Remove(char ch);
  int Insert(int index, const char* text);
  int Delete(int index, int count = 1);

  // Null for an empty text (the program relies on it); otherwise the text is unshared first.
  char* GetBuffer();
  char* GetBuffer(int minLength);
  void ReleaseBuffer(int newLength = -1);

  template <typename... Args>
  void Format(const char* format, const Args&... args) {
    s_ = quilla::fmt::Narrow(format, args...);
  }

 private:
  std::string s_;
};

// wsprintf: formats into a buffer the caller sized (the device's limit is 1024 units).
template <typename... Args>
int wsprintf(char16_t* out, const char16_t* format, const Args&... args) {
  const std::u16string s = quilla::fmt::Wide(format, args...);
  const size_t n = s.size() < 1023 ? s.size() : 1023;
  s.copy(out, n);
  out[n] = 0;
  return static_cast<int>(n);
}

// The wide C-string functions of the device, as overloads on 16-bit text (the host's own work
// on 32-bit wchar_t and stay as they are).
std::size_t wcslen(const char16_t* s);
int wcscmp(const char16_t* a, const char16_t* b);
