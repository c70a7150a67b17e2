#include "core/action.h"

#include <cstdint>
#include <new>
#include <string_view>
#include <utility>

#include "core/tilde_codec.h"
#include "core/variable_store.h"

namespace {

// The value a parameter without one takes from the variable store. The personal key never
// leaves the device: a parameter named after it stays empty (and is left out of the URL).
CUtf8String StoreValue(const CUtf8String& name) {
  if (name == CUtf8String("_RC4KEY")) return CUtf8String();
  return GetVar(name);
}

// The code of a request URL: its bytes before the first "?".
// The code ends at the first "?" (a short way in: a plain loop rather than a library search).
std::string_view UrlCode(std::string_view url) {
  size_t n = 0;
  while (n < url.size() && url[n] != '?') ++n;
  return url.substr(0, n);
}

}  // namespace

template <typename... Args>
CNameValue* CAction::AddNewPair(Args&&... args) {
  CNameValue* pair = nullptr;
  if (m_inlineUsed < kInlinePairs) {
    pair = new (m_inlinePairs[m_inlineUsed]) CNameValue(std::forward<Args>(args)...);
    ++m_inlineUsed;
  } else {
    pair = new CNameValue(std::forward<Args>(args)...);
  }
  try {
    params.Add(pair);
  } catch (...) {
    DeletePair(pair);
    throw;
  }
  return pair;
}

void CAction::DeletePair(CNameValue* pair) {
  const auto at = reinterpret_cast<std::uintptr_t>(pair);
  const auto inlineAt = reinterpret_cast<std::uintptr_t>(&m_inlinePairs);
  if (at >= inlineAt && at < inlineAt + sizeof(m_inlinePairs)) {
    pair->~CNameValue();
  } else {
    delete pair;
  }
}

CAction::CAction(const CUtf8String& code0, const CUtf8String& label0) : label(label0), code(code0) {}

CAction::CAction(const CUtf8String& url)
    : CAction(std::string_view(url.GetString(), static_cast<size_t>(url.GetLength()))) {}

CAction::CAction(std::string_view text) : code(UrlCode(text)) {
  if (static_cast<size_t>(code.GetLength()) == text.size()) return;  // no "?"
  // One pass over the bytes after the "?": every "&"-separated piece is a pair, the empty ones
  // (between two "&", or after a trailing one) included. Only the names and the values are
  // copied, each straight into its place.
  const char* piece = text.data() + code.GetLength() + 1;
  const char* const end = text.data() + text.size();
  for (;;) {
    // The first "=" of the piece, if any, then its end.
    const char* pieceEnd = piece;
    while (pieceEnd != end && *pieceEnd != '=' && *pieceEnd != '&') ++pieceEnd;
    const char* const eq = pieceEnd != end && *pieceEnd == '=' ? pieceEnd : nullptr;
    while (pieceEnd != end && *pieceEnd != '&') ++pieceEnd;
    if (eq != nullptr) {
      const std::string_view name(piece, static_cast<size_t>(eq - piece));
      const std::string_view value(eq + 1, static_cast<size_t>(pieceEnd - eq - 1));
      if (IsTildeEncoded(value)) {
        TildeDecodeInto(value, &AddNewPair(CNameValue::FromBytes{}, name, std::string_view())->value);
      } else {
        AddNewPair(CNameValue::FromBytes{}, name, value);
      }
    } else {
      CUtf8String name(std::string_view(piece, static_cast<size_t>(pieceEnd - piece)));
      CUtf8String value = TildeDecode(StoreValue(name));
      AddNewPair(std::move(name), std::move(value));
    }
    if (pieceEnd == end) break;
    piece = pieceEnd + 1;
  }
}

CAction::CAction(const CAction& other)
    : label(other.label),
      commandType(other.commandType),
      priority(other.priority),
      code(other.code),
      getType(other.getType),
      preText(other.preText),
      preTextName(other.preTextName),
      preTextType(other.preTextType),
      preTextLen(other.preTextLen),
      preType(other.preType),
      preValue(other.preValue) {
  try {
    for (int i = 0; i < other.params.GetCount(); ++i) {
      const auto* pair = static_cast<const CNameValue*>(other.params.GetAt(i));
      if (pair != nullptr) AddNewPair(*pair);
    }
  } catch (...) {
    ClearParams();
    throw;
  }
}

CAction::~CAction() { DeletePairs(); }  // the array goes with the action

CAction* CAction::Clone() const { return new CAction(*this); }

void CAction::AddParam(const CUtf8String& name, const CUtf8String& value) { AddNewPair(name, value); }

void CAction::AddParam(const CNameValue& pair) { AddNewPair(pair); }

void CAction::AddParams(const CItemArray& pairs) {
  for (int i = 0; i < pairs.GetCount(); ++i) {
    const auto* pair = static_cast<const CNameValue*>(pairs.GetAt(i));
    if (pair != nullptr) AddParam(*pair);
  }
}

void CAction::AddParamName(const CUtf8String& name) { AddParam(name, CUtf8String()); }

CNameValue* CAction::NewParam() { return AddNewPair(); }

CNameValue* CAction::NewParam(CNameValue::FromBytes, std::string_view name, std::string_view value) {
  return AddNewPair(CNameValue::FromBytes{}, name, value);
}

void CAction::SetParam(const CUtf8String& name, const CUtf8String& value) {
  CNameValue* pair = FindParam(name);
  if (pair != nullptr) pair->value = value;
}

CUtf8String CAction::GetParamValue(const CUtf8String& name) const {
  const CNameValue* pair = FindParam(name);
  return pair != nullptr ? pair->value : CUtf8String();
}

CNameValue* CAction::FindParam(const CUtf8String& name) const {
  for (int i = 0; i < params.GetCount(); ++i) {
    auto* pair = static_cast<CNameValue*>(params.GetAt(i));
    if (pair != nullptr && pair->name == name) return pair;
  }
  return nullptr;
}

void CAction::DeletePairs() {
  for (int i = 0; i < params.GetCount(); ++i) {
    auto* pair = static_cast<CNameValue*>(params.GetAt(i));
    if (pair != nullptr) DeletePair(pair);
  }
}

void CAction::ClearParams() {
  DeletePairs();
  params.RemoveAll();
  m_inlineUsed = 0;
}

void CAction::ResolveEmptyParams() {
  for (int i = 0; i < params.GetCount(); ++i) {
    auto* pair = static_cast<CNameValue*>(params.GetAt(i));
    if (pair != nullptr && pair->value.IsEmpty()) pair->value = StoreValue(pair->name);
  }
}

CUtf8String CAction::BuildUrl() const {
  if (code.IsEmpty()) return CUtf8String();
  CUtf8String url = code;
  const char* separator = "?";
  const CUtf8String pwd("PWD");
  for (int i = 0; i < params.GetCount(); ++i) {
    const auto* pair = static_cast<const CNameValue*>(params.GetAt(i));
    if (pair == nullptr) continue;
    CUtf8String value = pair->value.IsEmpty() ? StoreValue(pair->name) : pair->value;
    if (value.IsEmpty()) continue;
    url.Append(separator);
    separator = "&";
    url.Append(pair->name);
    url.Append("=");
    if (pair->name.Find(pwd) < 0 && IsAsciiText(value)) {
      url.Append(value);
    } else {
      url.Append(TildeEncode(value));
    }
  }
  return url;
}
