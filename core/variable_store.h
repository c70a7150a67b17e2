// The variable store: the program-wide name/value variables, under one lock that also guards
// g_currentServer. Names compare byte-wise; no variable has an empty name or value; names that
// begin with "_" persist.
#pragma once

#include <mutex>

#include "core/item_array.h"
#include "core/name_value.h"

// The value of the variable, or the empty string; always a copy.
CUtf8String GetVar(const CUtf8String& name);
// Sets, replaces in place or (with an empty value) removes; an empty name does nothing. A name
// is found through an index beside the ordered list, in constant time. A value
// out of its variable's form changes nothing: the server names "_Svr1", "_Svr2", "_myserver",
// "_NEWHOST" and "_UrlRootForSysInfo" must be host:port, "_distributor" host:port with or
// without "/DB" (IsAddressForm), and the header values "IMEI", "CVER" and "USERAGENT" hold no
// CR or LF.
void SetVar(const CUtf8String& name, const CUtf8String& value);
// A page's variables: SetVar for every non-null pair in order, except that the personal key
// "_RC4KEY" is never set this way and that the saved record's limit applies (below); a null
// array does nothing. The caller keeps the array and its pairs.
void ImportVars(const CItemArray* pairs);
// "name,value|" for every persistent variable in store order, except the ones the settings
// record saves by their own means and the page variables kept for this run only (below).
CUtf8String GetPersistentVars();
// The same text without the pairs that the "|"-separated record cannot hold: a name holding
// "," or "|", or a value holding "|" (either would shift every pair after it).
CUtf8String GetPersistentVarsForRecord();

// The saved-variables record ("_SETTINGINFO1": the variable's own value, "|", then the text of
// GetPersistentVarsForRecord) is kept within this many bytes. A page's persistent variable that
// is new, or grows, when the record would pass the limit is kept for this run only and is not
// saved; the first such variable of a run writes one line to the debugger output. Variables
// the program sets itself (and those read back from the registry) are always saved.
constexpr int kSavedVariablesLimit = 256 * 1024;
// The length in bytes of that record as the saved variables would write it now.
int SavedVariablesBytes();
// Deletes every variable.
void ClearVariables();

// The current page server, read and written under the store's lock. A server that is not
// empty and not host:port (IsAddressForm) is refused and the current one stays.
CUtf8String GetCurrentServer();
void SetCurrentServer(const CUtf8String& server);

// The store's lock, for code that must read several values as one.
std::mutex& VariableStoreMutex();
