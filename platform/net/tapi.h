// The telephony calls of the program (TAPI 2.0 with the cellular extension), backed by the
// device profile: two line devices, 0 "Modem Line" and 1 "Cellular Line"; the cellular line's
// general information carries "[phone] serial" and "[phone] subscriber" of device.ini.
//
// Structure sizes are the device's (the structures hold only 32-bit fields, so they are the
// same here). lineGetDevCaps with a structure smaller than the needed size succeeds, fills the
// fixed part that fits and reports dwNeededSize; lineGetGeneralInfo answers
// LINEERR_STRUCTURETOOSMALL with dwNeededSize when the texts do not fit. Variable texts are
// UTF-16 with their terminator, at dwXxxOffset from the structure's start, dwXxxSize bytes.
#pragma once

#include "platform/wintypes.h"

using HLINEAPP = DWORD;
using HLINE = DWORD;
using LINECALLBACK = void (*)(DWORD, DWORD, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR);

constexpr LONG LINEERR_BADDEVICEID = static_cast<LONG>(0x80000002u);
constexpr LONG LINEERR_INCOMPATIBLEAPIVERSION = static_cast<LONG>(0x8000000Cu);
constexpr LONG LINEERR_INCOMPATIBLEEXTVERSION = static_cast<LONG>(0x8000000Du);
constexpr LONG LINEERR_INVALAPPHANDLE = static_cast<LONG>(0x80000015u);
constexpr LONG LINEERR_INVALLINEHANDLE = static_cast<LONG>(0x8000002Bu);
constexpr LONG LINEERR_INVALPOINTER = static_cast<LONG>(0x80000035u);
constexpr LONG LINEERR_INVALPARAM = static_cast<LONG>(0x80000032u);
constexpr LONG LINEERR_STRUCTURETOOSMALL = static_cast<LONG>(0x8000004Du);

constexpr DWORD LINEINITIALIZEEXOPTION_USEEVENT = 0x00000002;
constexpr DWORD LINECALLPRIVILEGE_OWNER = 0x00000004;
constexpr DWORD LINEMEDIAMODE_DATAMODEM = 0x00000010;

struct LINEINITIALIZEEXPARAMS {
  DWORD dwTotalSize;
  DWORD dwNeededSize;
  DWORD dwUsedSize;
  DWORD dwOptions;
  DWORD hEvent;  // the event handle the USEEVENT option returns (32 bits on the device)
  DWORD dwCompletionKey;
};

struct LINEEXTENSIONID {
  DWORD dwExtensionID0;
  DWORD dwExtensionID1;
  DWORD dwExtensionID2;
  DWORD dwExtensionID3;
};

// The fixed part is 292 bytes on the device; the program reads only these fields.
struct LINEDEVCAPS {
  DWORD dwTotalSize;
  DWORD dwNeededSize;
  DWORD dwUsedSize;
  DWORD dwProviderInfoSize;
  DWORD dwProviderInfoOffset;
  DWORD dwSwitchInfoSize;
  DWORD dwSwitchInfoOffset;
  DWORD dwPermanentLineID;
  DWORD dwLineNameSize;
  DWORD dwLineNameOffset;
  DWORD dwOther[63];  // the remaining capability fields, reported as zero
};
static_assert(sizeof(LINEDEVCAPS) == 292);

struct LINEGENERALINFO {
  DWORD dwTotalSize;
  DWORD dwNeededSize;
  DWORD dwUsedSize;
  DWORD dwManufacturerSize;
  DWORD dwManufacturerOffset;
  DWORD dwModelSize;
  DWORD dwModelOffset;
  DWORD dwRevisionSize;
  DWORD dwRevisionOffset;
  DWORD dwSerialNumberSize;
  DWORD dwSerialNumberOffset;
  DWORD dwSubscriberNumberSize;
  DWORD dwSubscriberNumberOffset;
};
static_assert(sizeof(LINEGENERALINFO) == 52);

LONG lineInitializeEx(HLINEAPP* lineApp, HINSTANCE instance, LINECALLBACK callback, LPCWSTR appName,
                      DWORD* numDevs, DWORD* apiVersion, LINEINITIALIZEEXPARAMS* params);
LONG lineShutdown(HLINEAPP lineApp);
LONG lineNegotiateAPIVersion(HLINEAPP lineApp, DWORD deviceId, DWORD lowVersion, DWORD highVersion,
                             DWORD* apiVersion, LINEEXTENSIONID* extensionId);
LONG lineGetDevCaps(HLINEAPP lineApp, DWORD deviceId, DWORD apiVersion, DWORD extVersion, LINEDEVCAPS* caps);
LONG lineOpen(HLINEAPP lineApp, DWORD deviceId, HLINE* line, DWORD apiVersion, DWORD extVersion,
              DWORD_PTR callbackInstance, DWORD privileges, DWORD mediaModes, const void* callParams);
LONG lineNegotiateExtVersion(HLINEAPP lineApp, DWORD deviceId, DWORD apiVersion, DWORD lowExtVersion,
                             DWORD highExtVersion, DWORD* extVersion);
LONG lineClose(HLINE line);
LONG lineGetGeneralInfo(HLINE line, LINEGENERALINFO* info);
