// Device provisioning: DMProcessConfigXML applies a WAP provisioning document. Of the document
// it applies what the program's documents hold: every entry of the characteristic
// "CM_GPRSEntries" becomes (or, when an entry of that name exists, updates) a phone-book entry
// of device.ini (description = the entry's name, cellular, guid = its "DestId", the access point
// read from its device configuration block) and the value HKCU\Comm\RasBook\<entry>\DevCfg
// (REG_BINARY) of the device registry: the bytes of its "DeviceSpecificRAW" hexadecimal parm.
// Other characteristics are accepted and ignored. The output text is a copy of the document,
// allocated with new[] (the caller frees it with delete[]).
#pragma once

#include "platform/wintypes.h"

constexpr DWORD CFGFLAG_PROCESS = 0x0001;
constexpr DWORD CFGFLAG_METADATA = 0x0002;

// S_OK when applied; E_INVALIDARG for a document that is not well-formed, has no
// "wap-provisioningdoc" root or holds a bad GPRS entry (no DestId GUID, a raw block that is not
// 436 bytes of hexadecimal digits); E_FAIL when the registry or the profile cannot be written.
// With CFGFLAG_PROCESS clear, the document is only checked.
HRESULT DMProcessConfigXML(LPCWSTR document, DWORD flags, LPWSTR* output);

namespace quilla::net {
// Writes HKCU\Comm\RasBook\<description>\DevCfg for every phone-book entry of device.ini (the
// block DevCfgBlock builds from its access point), for a newly laid-out device root.
bool WritePhoneBookRegistry();
}  // namespace quilla::net
