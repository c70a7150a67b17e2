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

// Turns the personal key into its stored form and back. Unprotect gives FALSE for a text that
// is not in protected form (a key written in the clear).
using ProtectFunction = std::function<CUtf8String(const CUtf8String& clear)>;
using UnprotectFunction = std::function<BOOL(const CUtf8String& stored, CUtf8String* clear)>;

// The fixed text whose encryption under the personal key is its check value "KV".
extern const char* const g_keyCheckText;

// Sets the variables from the three values (empty values set nothing).
void ApplySettingsRecords(const SettingsRecords& records, const UnprotectFunction& unprotect);
// The server choice after loading: the server of the previous run, or the built-in servers on a
// first start; the user's own distribution server, when one was chosen, is asked again.
void ApplyServerDefaults();
// The address asked for the user's own distribution server "value" (host:port, stored with
// or without its "/DB"): host:port + "/DB" once; empty for an empty value or one out of that
// form.
CUtf8String DistributorUrlFor(const CUtf8String& value);
// The three values from the variable store (after "_UrlRootForSysInfo" was set).
SettingsRecords BuildSettingsRecords(const ProtectFunction& protect);
