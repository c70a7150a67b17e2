// The operator network the program provisions when the device has no connection to the access
// point "tolvi": the provisioning document, the phone book's device configuration block, and
// the destination network it creates.
#pragma once

#include "platform/afx.h"

// {E2FF19B3-D363-463f-BE70-5E675B3B650E}
extern const GUID g_provisionedDestination;

constexpr int kDeviceConfigSize = 436;
constexpr int kDeviceConfigApnOffset = 88;

// The 436-byte device configuration block: little-endian 32-bit words, the access point name
// in UTF-16 at byte 88.
void BuildDeviceConfigBlock(BYTE block[kDeviceConfigSize]);

// The provisioning document (4,332 UTF-16 units).
CString BuildProvisioningDocument();
