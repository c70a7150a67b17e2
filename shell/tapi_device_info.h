// CTapiDeviceInfo: reads the phone's identity (serial and subscriber numbers) through the
// telephony line device "Cellular Line".
#pragma once

#include "platform/afx.h"

class CTapiDeviceInfo {
 public:
  static constexpr int kBlockSize = 256;  // subscriber number in bytes 0-127, serial in 128-255

  CTapiDeviceInfo() = default;
  ~CTapiDeviceInfo() {}
  CTapiDeviceInfo(const CTapiDeviceInfo&) = delete;
  CTapiDeviceInfo& operator=(const CTapiDeviceInfo&) = delete;

  // Initialises telephony, finds and opens the cellular line and negotiates the extension.
  BOOL Open();
  // The index of the last line device with exactly that name, or -1.
  int FindLineDevice(LPCWSTR name);
  // Fills the block with the two numbers as narrow text (zeroed when they cannot be read); a
  // serial number longer than 15 characters keeps its last 15.
  void GetGeneralInfo(BYTE block[kBlockSize]);

 private:
  DWORD m_numDevices = 0;
  DWORD m_apiVersion = 0x00020000;
  HLINEAPP m_lineApp = 0;
  HLINE m_line = 0;
  DWORD m_extVersion = 0;
  int m_deviceIndex = -1;
};
