#include "core/variable_store.h"

#include "core/deployment.h"
#include "core/globals.h"

namespace {

std::mutex g_variablesLock;

// Names the settings record saves by their own means.
bool IsSavedSeparately(const CUtf8String& name) {
  return name == CUtf8String("_ACOUNT1") || name == CUtf8String("_NEWHOST") || name == CUtf8String("_REFRESHQ") ||
         name == CUtf8String("_RC4KEY") || name == CUtf8String("_myserver");
}

int FindVariable(const CUtf8String& name) {
  for (int i = 0; i < g_variables.GetCount(); ++i) {
    auto* pair = static_cast<CNameValue*>(g_variables.GetAt(i));
    if (pair != nullptr && pair->name == name) return i;
  }
  return -1;
}

// Values that go into every request are refused out of their form, wherever they come from (a
// page's variables, the server list, the user, the registry): a page server's name becomes the
// host of every URL and its "X-Online-Host", the user's distribution server likewise, and
// "IMEI", "CVER" and "USERAGENT" are request headers, where a line break would add header
// lines of its own. A refused value leaves the variable as it was; an empty one still removes.
bool IsRefused(const CUtf8String& name, const CUtf8String& value) {
  if (value.IsEmpty()) return false;
  for (const char* server : {"_Svr1", "_Svr2", "_myserver", "_NEWHOST", "_UrlRootForSysInfo"})
    if (name == CUtf8String(server)) return !IsAddressForm(value, nullptr);
  if (name == CUtf8String("_distributor")) return !IsAddressForm(value, nullptr) && !IsAddressForm(value, "/DB");
  for (const char* header : {"IMEI", "CVER", "USERAGENT"})
    if (name == CUtf8String(header)) return value.Find(CUtf8String("\r")) >= 0 || value.Find(CUtf8String("\n")) >= 0;
  return false;
}

void SetVarLocked(const CUtf8String& name, const CUtf8String& value) {
  if (name.IsEmpty() || IsRefused(name, value)) return;
  const int index = FindVariable(name);
  if (index >= 0) {
    auto* pair = static_cast<CNameValue*>(g_variables.GetAt(index));
    if (value.IsEmpty()) {
      g_variables.RemoveAt(index);
      delete pair;
    } else {
      pair->value = value;
    }
  } else if (!value.IsEmpty()) {
    auto* pair = new CNameValue(name, value);
    try {
      g_variables.Add(pair);
    } catch (...) {
      delete pair;
      throw;
    }
  }
}

}  // namespace

std::mutex& VariableStoreMutex() { return g_variablesLock; }

CUtf8String GetVar(const CUtf8String& name) {
  std::lock_guard<std::mutex> lock(g_variablesLock);
  const int index = FindVariable(name);
  if (index < 0) return CUtf8String();
  return static_cast<CNameValue*>(g_variables.GetAt(index))->value;
}

void SetVar(const CUtf8String& name, const CUtf8String& value) {
  std::lock_guard<std::mutex> lock(g_variablesLock);
  SetVarLocked(name, value);
}

void ImportVars(const CItemArray* pairs) {
  if (pairs == nullptr) return;
  std::lock_guard<std::mutex> lock(g_variablesLock);
  const CUtf8String key("_RC4KEY");
  for (int i = 0; i < pairs->GetCount(); ++i) {
    const auto* pair = static_cast<const CNameValue*>(pairs->GetAt(i));
    // The personal key is the user's alone: no page sets it.
    if (pair != nullptr && pair->name != key) SetVarLocked(pair->name, pair->value);
  }
}

namespace {

CUtf8String PersistentText(bool recordSafe) {
  std::lock_guard<std::mutex> lock(g_variablesLock);
  CUtf8String text;
  const CUtf8String bar("|");
  const CUtf8String comma(",");
  for (int i = 0; i < g_variables.GetCount(); ++i) {
    const auto* pair = static_cast<const CNameValue*>(g_variables.GetAt(i));
    if (pair == nullptr || pair->name.GetAt(0) != '_' || IsSavedSeparately(pair->name)) continue;
    if (recordSafe && (pair->name.Find(bar) >= 0 || pair->name.Find(comma) >= 0 || pair->value.Find(bar) >= 0)) continue;
    text.Append(pair->name);
    text.Append(",");
    text.Append(pair->value);
    text.Append("|");
  }
  return text;
}

}  // namespace

CUtf8String GetPersistentVars() { return PersistentText(false); }

CUtf8String GetPersistentVarsForRecord() { return PersistentText(true); }

void ClearVariables() {
  std::lock_guard<std::mutex> lock(g_variablesLock);
  for (int i = 0; i < g_variables.GetCount(); ++i) delete static_cast<CNameValue*>(g_variables.GetAt(i));
  g_variables.RemoveAll();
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
