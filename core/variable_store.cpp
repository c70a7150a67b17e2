#include "core/variable_store.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/deployment.h"
#include "core/globals.h"

namespace {

std::mutex g_variablesLock;

std::string_view View(const CUtf8String& text) {
  return std::string_view(text.GetString(), static_cast<size_t>(text.GetLength()));
}

bool IsOneOf(const CUtf8String& name, std::initializer_list<std::string_view> names) {
  const std::string_view n = View(name);
  for (const std::string_view candidate : names)
    if (n == candidate) return true;
  return false;
}

// Names the settings record saves by their own means.
bool IsSavedSeparately(const CUtf8String& name) {
  return IsOneOf(name, {"_ACOUNT1", "_NEWHOST", "_REFRESHQ", "_RC4KEY", "_myserver"});
}

bool IsPersistent(const CUtf8String& name) { return name.GetAt(0) == '_' && !IsSavedSeparately(name); }

// A pair the "|"-separated record cannot hold: a name holding "," or "|", or a value holding
// "|" (either would shift every pair after it).
bool FitsTheRecord(const CNameValue& pair) {
  for (const char c : View(pair.name))
    if (c == ',' || c == '|') return false;
  return View(pair.value).find('|') == std::string_view::npos;
}

// What a variable adds to the saved-variables record: "name,value|", and for "_SETTINGINFO1"
// also its value and "|" in front of the pairs.
int RecordBytes(const CNameValue& pair) {
  if (!IsPersistent(pair.name) || !FitsTheRecord(pair)) return 0;
  int bytes = pair.name.GetLength() + pair.value.GetLength() + 2;
  if (IsOneOf(pair.name, {"_SETTINGINFO1"})) bytes += pair.value.GetLength() + 1;
  return bytes;
}

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

struct Entry {
  CNameValue* pair = nullptr;
  bool sessionOnly = false;  // a page's variable that did not fit in the saved record
};

// Beside the ordered list g_variables: every variable by name, whether it is saved, and the
// length of the saved record. The list stays the store; the index is rebuilt whenever the
// list's count shows that it was changed behind the store's back.
class Index {
 public:
  Entry* Find(const CUtf8String& name) {
    Sync();
    const auto it = m_entries.find(View(name));
    return it == m_entries.end() ? nullptr : &it->second;
  }

  void Add(std::unique_ptr<CNameValue> pair, bool sessionOnly) {
    std::string key(View(pair->name));
    CNameValue* raw = AddOwned(g_variables, std::move(pair));
    m_entries.emplace(std::move(key), Entry{raw, sessionOnly});
    Count(Entry{raw, sessionOnly}, +1);
  }

  void Replace(Entry& entry, const CUtf8String& value, bool sessionOnly) {
    Count(entry, -1);
    entry.pair->value = value;
    entry.sessionOnly = sessionOnly;
    Count(entry, +1);
  }

  void Remove(const CUtf8String& name) {
    const auto it = m_entries.find(View(name));
    if (it == m_entries.end()) return;
    CNameValue* pair = it->second.pair;
    Count(it->second, -1);
    m_entries.erase(it);
    for (int i = g_variables.GetCount() - 1; i >= 0; --i) {
      if (g_variables.GetAt(i) == pair) {
        g_variables.RemoveAt(i);
        break;
      }
    }
    delete pair;
  }

  void Clear() {
    m_entries.clear();
    m_savedBytes = 0;
    m_sessionOnly = 0;
  }

  int SavedBytes() {
    Sync();
    return m_savedBytes;
  }

  // Whether any variable is kept for this run only.
  bool AnySessionOnly() {
    Sync();
    return m_sessionOnly > 0;
  }

 private:
  void Sync() {
    if (static_cast<size_t>(g_variables.GetCount()) == m_entries.size()) return;
    std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> old = std::move(m_entries);
    m_entries.clear();
    m_savedBytes = 0;
    m_sessionOnly = 0;
    for (int i = 0; i < g_variables.GetCount(); ++i) {
      auto* pair = static_cast<CNameValue*>(g_variables.GetAt(i));
      if (pair == nullptr) continue;
      const auto was = old.find(View(pair->name));
      const bool sessionOnly = was != old.end() && was->second.pair == pair && was->second.sessionOnly;
      if (m_entries.emplace(std::string(View(pair->name)), Entry{pair, sessionOnly}).second)
        Count(Entry{pair, sessionOnly}, +1);
    }
  }

  void Count(const Entry& entry, int sign) {
    if (entry.sessionOnly) {
      m_sessionOnly += sign;
    } else {
      m_savedBytes += sign * RecordBytes(*entry.pair);
    }
  }

  std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> m_entries;
  int m_savedBytes = 0;
  int m_sessionOnly = 0;
};

Index g_index;
bool g_toldRecordFull = false;

// Values that go into every request are refused out of their form, wherever they come from (a
// page's variables, the server list, the user, the registry): a page server's name becomes the
// host of every URL and its "X-Online-Host", the user's distribution server likewise, and
// "IMEI", "CVER" and "USERAGENT" are request headers, where a line break would add header
// lines of its own. A refused value leaves the variable as it was; an empty one still removes.
bool IsRefused(const CUtf8String& name, const CUtf8String& value) {
  if (value.IsEmpty()) return false;
  if (IsOneOf(name, {"_Svr1", "_Svr2", "_myserver", "_NEWHOST", "_UrlRootForSysInfo"}))
    return !IsAddressForm(value, nullptr);
  if (IsOneOf(name, {"_distributor"})) return !IsAddressForm(value, nullptr) && !IsAddressForm(value, "/DB");
  if (IsOneOf(name, {"IMEI", "CVER", "USERAGENT"})) return View(value).find_first_of("\r\n") != std::string_view::npos;
  return false;
}

// Who sets a variable: the program keeps every persistent variable it sets; a page's new or
// growing variable that would take the saved record past its limit lives for this run only.
enum class Setter { kProgram, kPage };

void SetVarLocked(const CUtf8String& name, const CUtf8String& value, Setter setter) {
  if (name.IsEmpty() || IsRefused(name, value)) return;
  Entry* entry = g_index.Find(name);
  if (value.IsEmpty()) {
    if (entry != nullptr) g_index.Remove(name);
    return;
  }
  bool sessionOnly = entry != nullptr && entry->sessionOnly;
  if (setter == Setter::kPage && !sessionOnly) {
    const int before = entry != nullptr ? RecordBytes(*entry->pair) : 0;
    const int after = RecordBytes(CNameValue(name, value));
    if (after > before && g_index.SavedBytes() - before + after > kSavedVariablesLimit) {
      sessionOnly = true;
      if (!g_toldRecordFull) {
        g_toldRecordFull = true;
        OutputDebugStringW(u"saved variables: the record is full; new page variables are kept for this run only");
      }
    }
  }
  if (entry != nullptr) {
    g_index.Replace(*entry, value, sessionOnly);
  } else {
    g_index.Add(std::make_unique<CNameValue>(name, value), sessionOnly);
  }
}

}  // namespace

std::mutex& VariableStoreMutex() { return g_variablesLock; }

CUtf8String GetVar(const CUtf8String& name) {
  std::lock_guard<std::mutex> lock(g_variablesLock);
  const Entry* entry = g_index.Find(name);
  return entry != nullptr ? entry->pair->value : CUtf8String();
}

void SetVar(const CUtf8String& name, const CUtf8String& value) {
  std::lock_guard<std::mutex> lock(g_variablesLock);
  SetVarLocked(name, value, Setter::kProgram);
}

void ImportVars(const CItemArray* pairs) {
  if (pairs == nullptr) return;
  std::lock_guard<std::mutex> lock(g_variablesLock);
  const CUtf8String key("_RC4KEY");
  for (int i = 0; i < pairs->GetCount(); ++i) {
    const auto* pair = static_cast<const CNameValue*>(pairs->GetAt(i));
    // The personal key is the user's alone: no page sets it.
    if (pair != nullptr && pair->name != key) SetVarLocked(pair->name, pair->value, Setter::kPage);
  }
}

namespace {

CUtf8String PersistentText(bool forRecord) {
  std::lock_guard<std::mutex> lock(g_variablesLock);
  std::string text;
  if (forRecord) text.reserve(static_cast<size_t>(g_index.SavedBytes()));
  const bool anySessionOnly = g_index.AnySessionOnly();
  for (int i = 0; i < g_variables.GetCount(); ++i) {
    const auto* pair = static_cast<const CNameValue*>(g_variables.GetAt(i));
    if (pair == nullptr || !IsPersistent(pair->name) || (forRecord && !FitsTheRecord(*pair))) continue;
    if (anySessionOnly) {
      const Entry* entry = g_index.Find(pair->name);
      if (entry != nullptr && entry->sessionOnly) continue;
    }
    text.append(View(pair->name));
    text.push_back(',');
    text.append(View(pair->value));
    text.push_back('|');
  }
  return CUtf8String(CStringA(std::move(text)));
}

}  // namespace

CUtf8String GetPersistentVars() { return PersistentText(false); }

CUtf8String GetPersistentVarsForRecord() { return PersistentText(true); }

int SavedVariablesBytes() {
  std::lock_guard<std::mutex> lock(g_variablesLock);
  return g_index.SavedBytes();
}

void ClearVariables() {
  std::lock_guard<std::mutex> lock(g_variablesLock);
  for (int i = 0; i < g_variables.GetCount(); ++i) delete static_cast<CNameValue*>(g_variables.GetAt(i));
  g_variables.RemoveAll();
  g_index.Clear();
  g_toldRecordFull = false;
}

CUtf8String GetCurrentServer() {
  std::lock_guard<std::mutex> lock(g_variablesLock);
  return g_currentServer;
}

void SetCurrentServer(const CUtf8String& server) {
  if (!server.IsEmpty() && !IsAddressForm(server, nullptr)) return;
  std::lock_guard<std::mutex> lock(g_variablesLock);
  g_currentServer = server;
}
