// CAction: what a link, list row, button, menu command, home icon or form submission asks for:
// a page code (or server path), a label, name/value parameters and the optional fields of a
// prompt that the navigator shows before running it.
#pragma once

#include <string_view>

#include "core/item_array.h"
#include "core/name_value.h"

class CAction {
 public:
  CAction() = default;
  CAction(const CUtf8String& code, const CUtf8String& label);
  // Parses a request URL: the code before the first "?", then the "&"-separated pairs. A piece
  // without "=" takes the variable of that name; every value is "~"-decoded. Wherever a
  // parameter takes a variable's value, "_RC4KEY" gives the empty value: the personal key never
  // leaves the device.
  explicit CAction(const CUtf8String& url);
  explicit CAction(std::string_view url);
  CAction(const CAction& other);  // deep copy
  CAction& operator=(const CAction&) = delete;
  virtual ~CAction();

  CAction* Clone() const;

  void AddParam(const CUtf8String& name, const CUtf8String& value);
  void AddParam(const CNameValue& pair);
  void AddParams(const CItemArray& pairs);
  void AddParamName(const CUtf8String& name);
  // Appends a pair with an empty name and value and returns it, for the caller to fill.
  CNameValue* NewParam();
  // Appends the pair of these bytes (no NUL byte in either) and returns it.
  CNameValue* NewParam(CNameValue::FromBytes, std::string_view name, std::string_view value);
  // Sets the value of the first pair with the name; without one, nothing happens.
  void SetParam(const CUtf8String& name, const CUtf8String& value);
  CUtf8String GetParamValue(const CUtf8String& name) const;
  CNameValue* FindParam(const CUtf8String& name) const;
  int GetParamCount() const { return params.GetCount(); }
  CNameValue* GetParam(int i) const { return static_cast<CNameValue*>(params.GetAt(i)); }
  void ClearParams();
  // Every pair with an empty value takes the variable of its name.
  void ResolveEmptyParams();
  // The code, then "?" and name=value pairs joined by "&". An empty value takes the variable of
  // its name and the pair is left out when that is empty too; a value is "~"-encoded when it is
  // not ASCII or the name contains "PWD". Nothing is percent-encoded.
  CUtf8String BuildUrl() const;

  CUtf8String label;
  int commandType = 0;
  int priority = 0;
  CUtf8String code;
  int getType = 0;
  CUtf8String preText;
  CUtf8String preTextName;
  int preTextType = 0;
  int preTextLen = 0;
  int preType = 0;  // 0: run at once; 1: ask for a value; 2: ask for a confirmation
  CUtf8String preValue;
  CItemArray params;  // CNameValue pointers, owned by the action

 private:
  // The first pairs live in the action itself (most actions have a few), the others on the heap.
  static constexpr int kInlinePairs = 4;

  template <typename... Args>
  CNameValue* AddNewPair(Args&&... args);
  void DeletePair(CNameValue* pair);
  // Deletes every pair of params, leaving the array as it is.
  void DeletePairs();

  alignas(CNameValue) unsigned char m_inlinePairs[kInlinePairs][sizeof(CNameValue)];
  int m_inlineUsed = 0;
};
