#include "platform/cstring.h"

#include <algorithm>

#include "platform/exceptions.h"

namespace {

template <typename Str>
Str MidOf(const Str& s, int first, int count) {
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  const int len = static_cast<int>(s.size());
  if (first >= len) return Str();
  if (count > len - first) count = len - first;
  return s.substr(static_cast<size_t>(first), static_cast<size_t>(count));
}

template <typename Str>
int FindOf(const Str& s, const typename Str::value_type* sub, int start) {
  const int len = static_cast<int>(s.size());
  if (start < 0 || start > len || sub == nullptr) return -1;
  const auto pos = s.find(sub, static_cast<size_t>(start));
  return pos == Str::npos ? -1 : static_cast<int>(pos);
}

template <typename Str>
int FindChar(const Str& s, typename Str::value_type ch, int start) {
  const int len = static_cast<int>(s.size());
  if (start < 0 || start >= len) return -1;
  const auto pos = s.find(ch, static_cast<size_t>(start));
  return pos == Str::npos ? -1 : static_cast<int>(pos);
}

template <typename Str>
int ReplaceAll(Str& s, const Str& from, const Str& to) {
  if (from.empty()) return 0;
  int n = 0;
  Str out;
  size_t pos = 0;
  for (;;) {
    const size_t hit = s.find(from, pos);
    if (hit == Str::npos) break;
    out.append(s, pos, hit - pos);
    out += to;
    pos = hit + from.size();
    ++n;
  }
  if (n == 0) return 0;
  out.append(s, pos, Str::npos);
  s.swap(out);
  return n;
}

template <typename Str>
int DeleteRange(Str& s, int index, int count) {
  const int len = static_cast<int>(s.size());
  if (index < 0) index = 0;
  if (count > 0 && index < len) {
    if (count > len - index) count = len - index;
    s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  }
  return static_cast<int>(s.size());
}

template <typename Str>
int InsertAt(Str& s, int index, const Str& text) {
  const int len = static_cast<int>(s.size());
  if (index < 0) index = 0;
  if (index > len) index = len;
  // Grown in place and shifted, rather than by insert(): GCC 12 at -O3 takes insert()'s inlined
  // copy for one that may overlap and warns (-Wrestrict) where nothing does.
  const size_t at = static_cast<size_t>(index);
  s.resize(s.size() + text.size());
  std::copy_backward(s.begin() + static_cast<std::ptrdiff_t>(at), s.end() - static_cast<std::ptrdiff_t>(text.size()), s.end());
  std::copy(text.begin(), text.end(), s.begin() + static_cast<std::ptrdiff_t>(at));
  return static_cast<int>(s.size());
}

template <typename Str>
void ReleaseTo(Str& s, int newLength) {
  if (newLength < 0) {
    const auto nul = s.find(typename Str::value_type(0));
    if (nul != Str::npos) s.resize(nul);
  } else {
    s.resize(std::min(static_cast<size_t>(newLength), s.size()));
  }
}

template <typename Ch>
bool IsBlank(Ch c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

template <typename Ch>
Ch FoldAscii(Ch c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<Ch>(c - 'A' + 'a') : c;
}

}  // namespace

// --- CString ----------------------------------------------------------------------------------

CString::CString(const char16_t* text, int length) {
  if (text != nullptr && length > 0) s_.assign(text, static_cast<size_t>(length));
}

CString::CString(char16_t ch, int repeat) {
  if (repeat > 0) s_.assign(static_cast<size_t>(repeat), ch);
}

char16_t CString::GetAt(int index) const {
  if (index < 0 || index >= GetLength()) AfxThrowInvalidArgException();
  return s_[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char16_t ch) {
  if (index < 0 || index >= GetLength()) AfxThrowInvalidArgException();
  s_[static_cast<size_t>(index)] = ch;
}

int CString::Compare(const char16_t* other) const { return s_.compare(other ? other : u""); }

int CString::CompareNoCase(const char16_t* other) const {
  const std::u16string_view b(other ? other : u"");
  const size_t n = std::min(s_.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = FoldAscii(s_[i]);
    const char16_t y = FoldAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (s_.size() == b.size()) return 0;
  return s_.size() < b.size() ? -1 : 1;
}

int CString::Find(char16_t ch, int start) const { return FindChar(s_, ch, start); }
int CString::Find(const char16_t* sub, int start) const { return FindOf(s_, sub, start); }

int CString::ReverseFind(char16_t ch) const {
  const auto pos = s_.rfind(ch);
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char16_t* chars) const {
  if (chars == nullptr) return -1;
  const auto pos = s_.find_first_of(chars);
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }
CString CString::Mid(int first, int count) const { return CString(MidOf(s_, first, count)); }
CString CString::Left(int count) const { return Mid(0, count); }
CString CString::Right(int count) const {
  if (count < 0) count = 0;
  if (count > GetLength()) count = GetLength();
  return Mid(GetLength() - count, count);
}

int CString::Replace(char16_t oldCh, char16_t newCh) {
  int n = 0;
  for (auto& c : s_)
    if (c == oldCh) {
      c = newCh;
      ++n;
    }
  return n;
}

int CString::Replace(const char16_t* oldText, const char16_t* newText) {
  if (oldText == nullptr) return 0;
  return ReplaceAll(s_, std::u16string(oldText), std::u16string(newText ? newText : u""));
}

int CString::Remove(char16_t ch) {
  const auto before = s_.size();
  std::erase(s_, ch);
  return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, char16_t ch) { return InsertAt(s_, index, std::u16string(1, ch)); }
int CString::Insert(int index, const char16_t* text) { return InsertAt(s_, index, std::u16string(text ? text : u"")); }
int CString::Delete(int index, int count) { return DeleteRange(s_, index, count); }

CString& CString::MakeLower() {
  for (auto& c : s_)
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c - 'A' + 'a');
  return *this;
}

CString& CString::MakeUpper() {
  for (auto& c : s_)
    if (c >= 'a' && c <= 'z') c = static_cast<char16_t>(c - 'a' + 'A');
  return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < s_.size() && IsBlank(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}

CString& CString::TrimRight() {
  while (!s_.empty() && IsBlank(s_.back())) s_.pop_back();
  return *this;
}

char16_t* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) s_.resize(static_cast<size_t>(minLength));
  return s_.data();
}

char16_t* CString::GetBufferSetLength(int length) {
  s_.resize(static_cast<size_t>(std::max(length, 0)));
  return s_.data();
}

void CString::ReleaseBuffer(int newLength) { ReleaseTo(s_, newLength); }

// --- CStringA ---------------------------------------------------------------------------------

CStringA::CStringA(const char* text, int length) {
  if (text != nullptr && length > 0) s_.assign(text, static_cast<size_t>(length));
}

CStringA::CStringA(char ch, int repeat) {
  if (repeat > 0 && ch != 0) s_.assign(static_cast<size_t>(repeat), ch);
}

char CStringA::GetAt(int index) const {
  if (index < 0 || index >= GetLength()) AfxThrowInvalidArgException();
  return s_[static_cast<size_t>(index)];
}

void CStringA::SetAt(int index, char ch) {
  if (index < 0 || index >= GetLength()) AfxThrowInvalidArgException();
  s_[static_cast<size_t>(index)] = ch;
}

int CStringA::Compare(const char* other) const { return s_.compare(other ? other : ""); }
int CStringA::Find(char ch, int start) const { return FindChar(s_, ch, start); }
int CStringA::Find(const char* sub, int start) const { return FindOf(s_, sub, start); }

int CStringA::ReverseFind(char ch) const {
  const auto pos = s_.rfind(ch);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

CStringA CStringA::Mid(int first) const { return Mid(first, GetLength()); }
CStringA CStringA::Mid(int first, int count) const { return CStringA(MidOf(s_, first, count)); }
CStringA CStringA::Left(int count) const { return Mid(0, count); }
CStringA CStringA::Right(int count) const {
  if (count < 0) count = 0;
  if (count > GetLength()) count = GetLength();
  return Mid(GetLength() - count, count);
}

int CStringA::Replace(const char* oldText, const char* newText) {
  if (oldText == nullptr) return 0;
  return ReplaceAll(s_, std::string(oldText), std::string(newText ? newText : ""));
}

int CStringA::Remove(char ch) {
  const auto before = s_.size();
  std::erase(s_, ch);
  return static_cast<int>(before - s_.size());
}

int CStringA::Insert(int index, const char* text) { return InsertAt(s_, index, std::string(text ? text : "")); }
int CStringA::Delete(int index, int count) { return DeleteRange(s_, index, count); }

char* CStringA::GetBuffer() { return s_.empty() ? nullptr : s_.data(); }

char* CStringA::GetBuffer(int minLength) {
  if (minLength > GetLength()) s_.resize(static_cast<size_t>(minLength));
  return s_.empty() ? nullptr : s_.data();
}

void CStringA::ReleaseBuffer(int newLength) { ReleaseTo(s_, newLength); }

// --- wide C strings ---------------------------------------------------------------------------

std::size_t wcslen(const char16_t* s) {
  std::size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

int wcscmp(const char16_t* a, const char16_t* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a < *b ? -1 : (*a > *b ? 1 : 0);
}
