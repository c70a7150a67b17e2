#include "core/action.h"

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
  const int question = url.Find(CUtf8String("?"));
  code = question < 0 ? url : url.Substring(0, question);
  CUtf8String work = url;
  work.Append("&");
  int pos = question < 0 ? work.GetLength() : question + 1;
  const CUtf8String amp("&");
  const CUtf8String equals("=");
  while (pos < work.GetLength()) {
    const int end = work.Find(amp, pos);  // always found: the text ends with "&"
    const CUtf8String piece = work.Substring(pos, end);
    pos = end + 1;
    const int eq = piece.Find(equals);
    CUtf8String name;
    CUtf8String value;
    if (eq >= 0) {
      name = piece.Substring(0, eq);
      value = piece.Substring(eq + 1, piece.GetLength());
    } else {
      name = piece;
      value = StoreValue(name);
    }
    AddParam(name, TildeDecode(value));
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
    AddParams(other.params);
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

void CAction::AddParam(const CNameValue& pair) { AddParam(pair.name, pair.value); }

void CAction::AddParams(CItemArray pairs) {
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
