#include "shell/provisioning.h"

#include <cstring>

const GUID g_provisionedDestination = {0xE2FF19B3, 0xD363, 0x463F, {0xBE, 0x70, 0x5E, 0x67, 0x5B, 0x3B, 0x65, 0x0E}};

namespace {

void PutWord(BYTE* block, int offset, DWORD value) {
  block[offset] = static_cast<BYTE>(value & 0xFF);
  block[offset + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
  block[offset + 2] = static_cast<BYTE>((value >> 16) & 0xFF);
  block[offset + 3] = static_cast<BYTE>((value >> 24) & 0xFF);
}

struct Parm {
  const char16_t* name;
  const char16_t* value;
};

void AppendParm(CString& doc, const char16_t* name, const CString& value) {
  doc += u"<parm name=\"";
  doc += name;
  doc += u"\" value=\"";
  doc += value;
  doc += u"\"/>";
}

CString GuidText(const GUID& g) {
  CString s;
  s.Format(u"{%08X-%04X-%04x-%04X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
           (g.Data4[0] << 8) | g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return s;
}

}  // namespace

void BuildDeviceConfigBlock(BYTE block[kDeviceConfigSize]) {
  std::memset(block, 0, kDeviceConfigSize);
  PutWord(block, 0, kDeviceConfigSize);
  PutWord(block, 4, kDeviceConfigSize);
  PutWord(block, 8, kDeviceConfigSize);
  PutWord(block, 12, 1);   // bearer information valid
  PutWord(block, 16, 15);  // bearer speed
  PutWord(block, 20, 1);   // bearer service
  PutWord(block, 24, 2);   // bearer connection element
  PutWord(block, 76, 1);   // GPRS information valid
  PutWord(block, 80, 2);   // GPRS protocol type
  PutWord(block, 84, 2);   // GPRS layer-2 protocol type
  const char16_t apn[] = u"tolvi";
  for (int i = 0; apn[i] != 0; ++i) {
    block[kDeviceConfigApnOffset + 2 * i] = static_cast<BYTE>(apn[i] & 0xFF);
    block[kDeviceConfigApnOffset + 2 * i + 1] = static_cast<BYTE>(apn[i] >> 8);
  }
  PutWord(block, 344, 1);  // data compression
  PutWord(block, 348, 1);  // header compression
}

CString BuildProvisioningDocument() {
  // The destination's text as the operator's documents spell it (a lower-case third group).
  const CString guid = GuidText(g_provisionedDestination);

  BYTE block[kDeviceConfigSize];
  BuildDeviceConfigBlock(block);
  CString raw;
  static const char16_t* hex = u"0123456789ABCDEF";
  for (BYTE b : block) {
    raw += hex[b >> 4];
    raw += hex[b & 15];
  }

  static const Parm kEntry[] = {
      {u"CountryCode", u"0"}, {u"AreaCode", u""}, {u"Phone", u"~GPRS!tolvi"}, {u"SpecificIpAddr", u"0"},
      {u"IpAddr", u"0.0.0.0"}, {u"SpecificNameServers", u"0"}, {u"DnsAddr", u"0.0.0.0"}, {u"AltDnsAddr", u"0.0.0.0"},
      {u"WinsAddr", u"0.0.0.0"}, {u"AltWinsAddr", u"0.0.0.0"}, {u"IpHeaderCompression", u"0"},
      {u"SwCompression", u"0"}, {u"RemoteDefaultGateway", u"0"}, {u"UseCountryAndAreaCodes", u"0"},
      {u"RequireEncryptedPw", u"0"}, {u"RequireMsEncryptedPw", u"0"}, {u"RequireDataEncryption", u"0"},
      {u"DialAsLocalCall", u"0"}, {u"Framing", u"1"}, {u"FrameSize", u"0"}, {u"Script", u""}, {u"UserName", u""},
      {u"Password", u""}, {u"Domain", u""}, {u"DeviceType", u"modem"}, {u"DeviceName", u"Cellular Line"},
      {u"Enabled", u"1"}, {u"RequirePw", u"0"}, {u"NDISGPRSAuthType", u"1"}, {u"AlwaysOn", u"0"},
      {u"Secure", u"0"}, {u"SecureLevel", u"0"}, {u"ReadOnly", u"0"},
  };
  static const Parm kCellular[] = {
      {u"BearerInfoValid", u"1"}, {u"BearerInfoSpeed", u"15"}, {u"BearerInfoService", u"1"},
      {u"BearerInfoConnectionElement", u"2"}, {u"CompressionInfoValid", u"0"}, {u"CompressionInfoDirection", u"0"},
      {u"CompressionInfoRequired", u"0"}, {u"CompressionInfoMaxDictEntries", u"0"},
      {u"CompressionInfoMaxStringLength", u"0"}, {u"RadioLinkInfoValid", u"0"}, {u"RadioLinkInfoVersion", u"0"},
      {u"RadioLinkInfoIws", u"0"}, {u"RadioLinkInfoMws", u"0"}, {u"RadioLinkInfoAckTimer", u"0"},
      {u"RadioLinkInfoRetransmitAttempts", u"0"}, {u"RadioLinkInfoResequenceTimer", u"0"}, {u"GPRSInfoValid", u"1"},
      {u"GPRSInfoProtocolType", u"2"}, {u"GPRSInfoL2ProtocolType", u"2"}, {u"GPRSInfoAccessPointName", u"tolvi"},
      {u"GPRSInfoAddress", u""}, {u"GPRSInfoDataCompression", u"1"}, {u"GPRSInfoHeaderCompression", u"1"},
      {u"GPRSInfoParameters", u""}, {u"GPRSInfoQOSSettingsValid", u"0"}, {u"GPRSInfoQOSPrecedenceClass", u"0"},
      {u"GPRSInfoQOSDelayClass", u"0"}, {u"GPRSInfoQOSReliabilityClass", u"0"}, {u"GPRSInfoQOSPeakThruClass", u"0"},
      {u"GPRSInfoQOSMeanThruClass", u"0"}, {u"GPRSInfoMinQOSSettingsValid", u"0"},
      {u"GPRSInfoMinQOSPrecedenceClass", u"0"}, {u"GPRSInfoMinQOSDelayClass", u"0"},
      {u"GPRSInfoMinQOSReliabilityClass", u"0"}, {u"GPRSInfoMinQOSPeakThruClass", u"0"},
      {u"GPRSInfoMinQOSMeanThruClass", u"0"},
  };

  CString doc = u"<wap-provisioningdoc>";
  doc += u"<characteristic type=\"CM_Networks\"><characteristic type=\"Taviro连接\">";
  AppendParm(doc, u"DestId", guid);
  doc += u"</characteristic></characteristic>";
  doc += u"<characteristic type=\"CM_GPRSEntries\"><characteristic type=\"Kestranet\">";
  AppendParm(doc, u"DestId", guid);
  for (const Parm& p : kEntry) AppendParm(doc, p.name, p.value);
  AppendParm(doc, u"DeviceSpecificRAW", raw);
  doc += u"<characteristic type=\"DevSpecificCellular\">";
  for (const Parm& p : kCellular) AppendParm(doc, p.name, p.value);
  doc += u"</characteristic></characteristic></characteristic></wap-provisioningdoc>";
  return doc;
}
