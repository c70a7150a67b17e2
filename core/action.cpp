#include "core/action.h"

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

}  // namespace

CAction::CAction(const CUtf8String& code0, const CUtf8String& label0) : label(label0), code(code0) {}

CAction::CAction(const CUtf8String& url) {
  // One pass over the URL's bytes: only the code, the names and the values are copied.
  const std::string_view text(url.GetString(), static_cast<size_t>(url.GetLength()));
  const size_t question = text.find('?');
  if (question == std::string_view::npos) {
    code = url;
    return;
  }
  code = CUtf8String(text.substr(0, question));
  // Every "&"-separated piece is a pair, the empty ones (between two "&", or after a trailing
  // one) included.
  size_t pos = question + 1;
  for (;;) {
    size_t end = text.find('&', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(pos, end - pos);
    const size_t eq = piece.find('=');
    if (eq != std::string_view::npos) {
      const std::string_view value = piece.substr(eq + 1);
      AddOwnedPair(CUtf8String(piece.substr(0, eq)), TildeDecodeText(value.data(), static_cast<int>(value.size())));
    } else {
      CUtf8String name(piece);
      CUtf8String value = TildeDecode(StoreValue(name));
      AddOwnedPair(std::move(name), std::move(value));
    }
    if (end == text.size()) break;
    pos = end + 1;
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
      if (pair != nullptr) AddOwned(params, std::make_unique<CNameValue>(*pair));
    }
  } catch (...) {
    ClearParams();
    throw;
  }
}

CAction::~CAction() { ClearParams(); }

CAction* CAction::Clone() const { return new CAction(*this); }

void CAction::AddParam(const CUtf8String& name, const CUtf8String& value) {
  AddOwned(params, std::make_unique<CNameValue>(name, value));
}

void CAction::AddParam(const CNameValue& pair) { AddOwned(params, std::make_unique<CNameValue>(pair)); }

void CAction::AddOwnedPair(CUtf8String&& name, CUtf8String&& value) {
  AddOwned(params, std::make_unique<CNameValue>(std::move(name), std::move(value)));
}

void CAction::AddParams(const CItemArray& pairs) {
  for (int i = 0; i < pairs.GetCount(); ++i) {
    const auto* pair = static_cast<const CNameValue*>(pairs.GetAt(i));
    if (pair != nullptr) AddParam(*pair);
  }
}

void CAction::AddParamName(const CUtf8String& name) { AddParam(name, CUtf8String()); }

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

void CAction::ClearParams() {
  for (int i = 0; i < params.GetCount(); ++i) delete static_cast<CNameValue*>(params.GetAt(i));
  params.RemoveAll();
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
