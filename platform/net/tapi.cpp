#include "platform/net/tapi.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/device.h"
#include "platform/unicode.h"

namespace {

constexpr DWORD kLowApi = 0x00010003;
constexpr DWORD kHighApi = 0x00020000;
constexpr DWORD kCellularExt = 0x00010000;
constexpr DWORD kDeviceCount = 2;
constexpr DWORD kCellularDevice = 1;
const char16_t* const kLineNames[kDeviceCount] = {u"Modem Line", u"Cellular Line"};

// The applications and lines this process has open.
struct LineTable {
  std::mutex lock;
  std::set<HLINEAPP> apps;
  std::map<HLINE, std::pair<HLINEAPP, DWORD>> lines;  // line → (application, device)
  DWORD nextHandle = 0x100;
};

LineTable& State() {
  static auto& state = *new LineTable();
  return state;
}

bool AppOpen(HLINEAPP app) {
  std::lock_guard<std::mutex> lock(State().lock);
  return State().apps.count(app) != 0;
}

// Puts a text with its terminator at the offset of a structure held in bytes.
void PutText(BYTE* base, DWORD offset, const std::u16string& text, DWORD* sizeField, DWORD* offsetField) {
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
  std::memcpy(base + offset, text.c_str(), bytes);
  *sizeField = bytes;
  *offsetField = offset;
}

}  // namespace

LONG lineInitializeEx(HLINEAPP* lineApp, HINSTANCE, LINECALLBACK, LPCWSTR, DWORD* numDevs, DWORD* apiVersion,
                      LINEINITIALIZEEXPARAMS* params) {
  if (!lineApp || !numDevs || !apiVersion) return LINEERR_INVALPOINTER;
  if (*apiVersion < kHighApi) return LINEERR_INCOMPATIBLEAPIVERSION;
  if (params) {
    if (params->dwTotalSize < 24) return LINEERR_STRUCTURETOOSMALL;
    if (params->dwOptions != LINEINITIALIZEEXOPTION_USEEVENT) return LINEERR_INVALPARAM;
    params->dwNeededSize = 24;
    params->dwUsedSize = 24;
  }
  std::lock_guard<std::mutex> lock(State().lock);
  const HLINEAPP app = State().nextHandle++;
  State().apps.insert(app);
  if (params) params->hEvent = State().nextHandle++;
  *lineApp = app;
  *numDevs = kDeviceCount;
  *apiVersion = kHighApi;
  return 0;
}

LONG lineShutdown(HLINEAPP lineApp) {
  std::lock_guard<std::mutex> lock(State().lock);
  if (!State().apps.erase(lineApp)) return LINEERR_INVALAPPHANDLE;
  for (auto it = State().lines.begin(); it != State().lines.end();) {
    if (it->second.first == lineApp) it = State().lines.erase(it);
    else ++it;
  }
  return 0;
}

LONG lineNegotiateAPIVersion(HLINEAPP lineApp, DWORD deviceId, DWORD lowVersion, DWORD highVersion,
                             DWORD* apiVersion, LINEEXTENSIONID* extensionId) {
  if (!AppOpen(lineApp)) return LINEERR_INVALAPPHANDLE;
  if (deviceId >= kDeviceCount) return LINEERR_BADDEVICEID;
  if (!apiVersion) return LINEERR_INVALPOINTER;
  if (lowVersion > kHighApi || highVersion < kLowApi || lowVersion > highVersion) return LINEERR_INCOMPATIBLEAPIVERSION;
  *apiVersion = highVersion < kHighApi ? highVersion : kHighApi;
  if (extensionId) {
    std::memset(extensionId, 0, sizeof *extensionId);
    if (deviceId == kCellularDevice) extensionId->dwExtensionID0 = 0x51554C4C;
  }
  return 0;
}

LONG lineGetDevCaps(HLINEAPP lineApp, DWORD deviceId, DWORD apiVersion, DWORD, LINEDEVCAPS* caps) {
  if (!AppOpen(lineApp)) return LINEERR_INVALAPPHANDLE;
  if (deviceId >= kDeviceCount) return LINEERR_BADDEVICEID;
  if (apiVersion < kLowApi || apiVersion > kHighApi) return LINEERR_INCOMPATIBLEAPIVERSION;
  if (!caps) return LINEERR_INVALPOINTER;
  const DWORD total = caps->dwTotalSize;
  if (total < sizeof(LINEDEVCAPS)) return LINEERR_STRUCTURETOOSMALL;
  const std::u16string name = kLineNames[deviceId];
  const DWORD fixed = sizeof(LINEDEVCAPS);
  const DWORD needed = fixed + static_cast<DWORD>((name.size() + 1) * sizeof(char16_t));
  BYTE* base = reinterpret_cast<BYTE*>(caps);
  std::memset(base, 0, fixed);
  caps->dwTotalSize = total;
  caps->dwNeededSize = needed;
  caps->dwUsedSize = fixed;
  caps->dwPermanentLineID = deviceId + 1;
  if (total >= needed) {
    PutText(base, fixed, name, &caps->dwLineNameSize, &caps->dwLineNameOffset);
    caps->dwUsedSize = needed;
  }
  return 0;
}

LONG lineOpen(HLINEAPP lineApp, DWORD deviceId, HLINE* line, DWORD apiVersion, DWORD, DWORD_PTR, DWORD privileges,
              DWORD, const void*) {
  if (!AppOpen(lineApp)) return LINEERR_INVALAPPHANDLE;
  if (deviceId >= kDeviceCount) return LINEERR_BADDEVICEID;
  if (!line) return LINEERR_INVALPOINTER;
  if (apiVersion < kLowApi || apiVersion > kHighApi) return LINEERR_INCOMPATIBLEAPIVERSION;
  if (privileges == 0) return LINEERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(State().lock);
  const HLINE h = State().nextHandle++;
  State().lines[h] = {lineApp, deviceId};
  *line = h;
  return 0;
}

LONG lineNegotiateExtVersion(HLINEAPP lineApp, DWORD deviceId, DWORD, DWORD lowExtVersion, DWORD highExtVersion,
                             DWORD* extVersion) {
  if (!AppOpen(lineApp)) return LINEERR_INVALAPPHANDLE;
  if (deviceId >= kDeviceCount) return LINEERR_BADDEVICEID;
  if (!extVersion) return LINEERR_INVALPOINTER;
  if (deviceId != kCellularDevice || lowExtVersion > kCellularExt || highExtVersion < kCellularExt)
    return LINEERR_INCOMPATIBLEEXTVERSION;
  *extVersion = kCellularExt;
  return 0;
}

LONG lineClose(HLINE line) {
  std::lock_guard<std::mutex> lock(State().lock);
  return State().lines.erase(line) ? 0 : LINEERR_INVALLINEHANDLE;
}

LONG lineGetGeneralInfo(HLINE line, LINEGENERALINFO* info) {
  DWORD device;
  {
    std::lock_guard<std::mutex> lock(State().lock);
    auto it = State().lines.find(line);
    if (it == State().lines.end()) return LINEERR_INVALLINEHANDLE;
    device = it->second.second;
  }
  if (!info) return LINEERR_INVALPOINTER;
  const DWORD total = info->dwTotalSize;
  if (total < sizeof(LINEGENERALINFO)) return LINEERR_STRUCTURETOOSMALL;
  std::u16string serial, subscriber;
  if (device == kCellularDevice) {
    serial = quilla::unicode::Utf8ToUtf16(quilla::device::ProfileValue("phone", "serial"));
    subscriber = quilla::unicode::Utf8ToUtf16(quilla::device::ProfileValue("phone", "subscriber"));
  }
  const DWORD fixed = sizeof(LINEGENERALINFO);
  const DWORD serialBytes = static_cast<DWORD>((serial.size() + 1) * sizeof(char16_t));
  const DWORD subscriberBytes = static_cast<DWORD>((subscriber.size() + 1) * sizeof(char16_t));
  const DWORD needed = fixed + serialBytes + subscriberBytes;
  BYTE* base = reinterpret_cast<BYTE*>(info);
  std::memset(base, 0, fixed);
  info->dwTotalSize = total;
  info->dwNeededSize = needed;
  info->dwUsedSize = fixed;
  if (total < needed) return LINEERR_STRUCTURETOOSMALL;
  PutText(base, fixed, serial, &info->dwSerialNumberSize, &info->dwSerialNumberOffset);
  PutText(base, fixed + serialBytes, subscriber, &info->dwSubscriberNumberSize, &info->dwSubscriberNumberOffset);
  info->dwUsedSize = needed;
  return 0;
}
