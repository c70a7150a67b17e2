#include "shell/tapi_device_info.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr DWORD kApiLow = 0x00010003;
constexpr DWORD kApiHigh = 0x00020000;
constexpr DWORD kExtVersion = 0x00010000;

// Copies a UTF-16 text of the structure into one half of the block, each unit narrowed to a
// byte, stopping at the end of the text, at the first unit outside 1-127, or when the half is
// full (127 characters and the terminator).
void CopyNarrow(const BYTE* base, DWORD total, DWORD offset, DWORD size, BYTE* half) {
  if (size == 0 || offset >= total || size > total - offset) return;
  const DWORD units = size / 2;
  for (DWORD i = 0; i < units && i < 127; ++i) {
    char16_t u;
    std::memcpy(&u, base + offset + 2 * i, 2);
    if (u < 1 || u > 127) break;
    half[i] = static_cast<BYTE>(u);
  }
}

}  // namespace

BOOL CTapiDeviceInfo::Open() {
  LINEINITIALIZEEXPARAMS params{};
  params.dwTotalSize = 24;
  params.dwOptions = LINEINITIALIZEEXOPTION_USEEVENT;
  if (lineInitializeEx(&m_lineApp, nullptr, nullptr, u"Quilla", &m_numDevices, &m_apiVersion, &params) != 0)
    return FALSE;
  m_deviceIndex = FindLineDevice(u"Cellular Line");
  if (m_deviceIndex < 0) {
    lineShutdown(m_lineApp);
    return FALSE;
  }
  if (lineOpen(m_lineApp, static_cast<DWORD>(m_deviceIndex), &m_line, m_apiVersion, 0, 0, LINECALLPRIVILEGE_OWNER,
               LINEMEDIAMODE_DATAMODEM, nullptr) != 0) {
    lineShutdown(m_lineApp);
    return FALSE;
  }
  if (lineNegotiateExtVersion(m_lineApp, static_cast<DWORD>(m_deviceIndex), m_apiVersion, kExtVersion, kExtVersion,
                              &m_extVersion) == 0)
    return TRUE;
  lineClose(m_line);
  lineShutdown(m_lineApp);
  return FALSE;
}

int CTapiDeviceInfo::FindLineDevice(LPCWSTR name) {
  int found = -1;
  const CString wanted(name);
  for (DWORD i = 0; i < m_numDevices; ++i) {
    DWORD api = 0;
    LINEEXTENSIONID ext{};
    if (lineNegotiateAPIVersion(m_lineApp, i, kApiLow, kApiHigh, &api, &ext) != 0) continue;
    LINEDEVCAPS probe{};
    probe.dwTotalSize = 292;
    if (lineGetDevCaps(m_lineApp, i, api, 0, &probe) != 0) continue;
    const DWORD needed = probe.dwNeededSize < 292 ? 292 : probe.dwNeededSize;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[needed]());
    if (!buffer) continue;
    auto* caps = reinterpret_cast<LINEDEVCAPS*>(buffer.get());
    caps->dwTotalSize = needed;
    if (lineGetDevCaps(m_lineApp, i, api, 0, caps) != 0) continue;
    const DWORD offset = caps->dwLineNameOffset;
    const DWORD size = caps->dwLineNameSize;
    if (size < 2 || offset >= needed || size > needed - offset) continue;
    std::u16string lineName(size / 2, u'\0');
    std::memcpy(lineName.data(), buffer.get() + offset, lineName.size() * 2);
    while (!lineName.empty() && lineName.back() == 0) lineName.pop_back();
    if (CString(lineName) == wanted) found = static_cast<int>(i);
  }
  return found;
}

void CTapiDeviceInfo::GetGeneralInfo(BYTE block[kBlockSize]) {
  std::memset(block, 0, kBlockSize);
  LINEGENERALINFO probe{};
  probe.dwTotalSize = 52;
  const LONG first = lineGetGeneralInfo(m_line, &probe);
  if (first != 0 && first != LINEERR_STRUCTURETOOSMALL) return;
  const DWORD needed = probe.dwNeededSize < 52 ? 52 : probe.dwNeededSize;
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[needed]());
  if (!buffer) return;
  auto* info = reinterpret_cast<LINEGENERALINFO*>(buffer.get());
  info->dwTotalSize = needed;
  if (lineGetGeneralInfo(m_line, info) != 0) return;
  CopyNarrow(buffer.get(), needed, info->dwSubscriberNumberOffset, info->dwSubscriberNumberSize, block);
  CopyNarrow(buffer.get(), needed, info->dwSerialNumberOffset, info->dwSerialNumberSize, block + 128);
  BYTE* serial = block + 128;
  const size_t length = std::strlen(reinterpret_cast<const char*>(serial));
  if (length > 15) {
    std::memmove(serial, serial + (length - 15), 15);
    std::memset(serial + 15, 0, 128 - 15);
  }
}
