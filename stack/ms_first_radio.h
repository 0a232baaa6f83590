// Internal to the adapter: the first radio of the Windows stack (found with a search record of
// size 4, both handles closed when done) and device information read on it. Only for use once
// MsStackLoaded() has answered true.
#pragma once

#include "platform/bluetooth/bluetooth_api.h"
#include "stack/ms_types.h"

class CMsFirstRadio {
 public:
  CMsFirstRadio();
  ~CMsFirstRadio();
  CMsFirstRadio(const CMsFirstRadio&) = delete;
  CMsFirstRadio& operator=(const CMsFirstRadio&) = delete;

  bool Found() const { return m_hRadio != nullptr; }
  HANDLE Radio() const { return m_hRadio; }
  // The last error of the failed search.
  DWORD Error() const { return m_dwError; }
  // Hands the radio handle to the caller, who closes it.
  HANDLE ReleaseRadio();

 private:
  HBLUETOOTH_RADIO_FIND m_hFind = nullptr;
  HANDLE m_hRadio = nullptr;
  DWORD m_dwError = 0;
};

// A device record with size 560 and the address, all else zero.
void MsInitDeviceInfo(const BD_ADDR bda, BLUETOOTH_DEVICE_INFO* info);
// The device information on the first radio: the API's result, or the search's last error
// when there is no radio.
DWORD MsGetDeviceInfoOnFirstRadio(const BD_ADDR bda, BLUETOOTH_DEVICE_INFO* info);
