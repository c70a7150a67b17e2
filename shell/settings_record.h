// The three registry values that hold the persistent settings, and how they map onto the
// variable store:
//   "_SA"           the favourites list, unchanged
//   "_SETTINGINFO"  six fields, each followed by "|": "_STATIONCODE", "_ACOUNT1", "_NEWHOST",
//                   "_myserver", "_REFRESHQ" and the personal key "_RC4KEY" in protected form
//   "_SETTINGINFO1" the variable "_SETTINGINFO1", "|", then "name,value|" for every other
//                   persistent variable
// "|" separates the records' fields and cannot be escaped, so a value holding "|" is not
// written (its field stays empty, or its pair is left out): it would otherwise shift every
// field after it.
#pragma once

#include <functional>

#include "core/utf8_string.h"

struct SettingsRecords {
  CUtf8String sa;
  CUtf8String info;
  CUtf8String info1;
};

// What a stored personal key field is: a key written in the clear, a protected key that opened,
// or a protected key that no longer opens (the device's protection key lost or damaged).
enum class StoredKey { kClear, kOpened, kUnopened };

// Turns the personal key into its stored form and back (clear is set only for kOpened).
using ProtectFunction = std::function<CUtf8String(const CUtf8String& clear)>;
using UnprotectFunction = std::function<StoredKey(const CUtf8String& stored, CUtf8String* clear)>;

// The fixed text whose encryption under the personal key is its check value "KV".
extern const char* const g_keyCheckText;

// Sets the variables from the three values (empty values set nothing). A key field that is in
// protected form but does not open reads as no key; it is handed back in unopenedKey (emptied
// otherwise), so that the next save can keep it.
void ApplySettingsRecords(const SettingsRecords& records, const UnprotectFunction& unprotect,
                          CUtf8String* unopenedKey = nullptr);
// The server choice after loading: the server of the previous run, or the built-in servers on a
// first start; the user's own distribution server, when one was chosen, is asked again.
void ApplyServerDefaults();
// The address asked for the user's own distribution server "value" (host:port, stored with
// or without its "/DB"): host:port + "/DB" once; empty for an empty value or one out of that
// form.
CUtf8String DistributorUrlFor(const CUtf8String& value);
// The three values from the variable store (after "_UrlRootForSysInfo" was set). While no key
// is set, the key field is unopenedKey as it was read, so that a key that could not be opened
// is not lost.
SettingsRecords BuildSettingsRecords(const ProtectFunction& protect, const CUtf8String& unopenedKey = CUtf8String());
