// msStack: the Windows Bluetooth API as the adapter loads it, once per process, by library
// name ("bthprops.cpl", else "irprops.cpl"), with 22 entry points it needs and 4 it can do
// without. Every adapter function asks MsStackLoaded() first.
#pragma once

#include "platform/base/win_types.h"
#include "platform/bluetooth/bluetooth_api.h"

class CMSBTStack {
 public:
  constexpr CMSBTStack() = default;
  virtual ~CMSBTStack() = default;

  // On Windows 5.1 or later: Winsock 1.1, the library and its entry points; the loaded flag
  // only when all 22 required ones were found (else the library is freed again).
  void Load();
  // Winsock clean-up and the library freed, as at module unload.
  void Unload();

  // The 22 required entry points.
  decltype(&BluetoothFindFirstRadio) pFindFirstRadio = nullptr;
  decltype(&BluetoothFindNextRadio) pFindNextRadio = nullptr;
  decltype(&BluetoothFindRadioClose) pFindRadioClose = nullptr;
  decltype(&BluetoothIsDiscoverable) pIsDiscoverable = nullptr;
  decltype(&BluetoothEnableDiscovery) pEnableDiscovery = nullptr;
  decltype(&BluetoothEnableIncomingConnections) pEnableIncomingConnections = nullptr;
  decltype(&BluetoothIsConnectable) pIsConnectable = nullptr;
  decltype(&BluetoothFindFirstDevice) pFindFirstDevice = nullptr;
  decltype(&BluetoothFindNextDevice) pFindNextDevice = nullptr;
  decltype(&BluetoothFindDeviceClose) pFindDeviceClose = nullptr;
  decltype(&BluetoothUpdateDeviceRecord) pUpdateDeviceRecord = nullptr;
  decltype(&BluetoothGetDeviceInfo) pGetDeviceInfo = nullptr;
  decltype(&BluetoothRegisterForAuthentication) pRegisterForAuthentication = nullptr;
  decltype(&BluetoothUnregisterAuthentication) pUnregisterAuthentication = nullptr;
  decltype(&BluetoothSendAuthenticationResponse) pSendAuthenticationResponse = nullptr;
  decltype(&BluetoothAuthenticateDevice) pAuthenticateDevice = nullptr;
  decltype(&BluetoothRemoveDevice) pRemoveDevice = nullptr;
  decltype(&BluetoothSelectDevices) pSelectDevices = nullptr;
  decltype(&BluetoothSelectDevicesFree) pSelectDevicesFree = nullptr;
  decltype(&BluetoothSetServiceState) pSetServiceState = nullptr;
  decltype(&BluetoothEnumerateInstalledServices) pEnumerateInstalledServices = nullptr;
  decltype(&BluetoothGetRadioInfo) pGetRadioInfo = nullptr;
  // The 4 optional ones (Windows Vista on).
  decltype(&BluetoothIsVersionAvailable) pIsVersionAvailable = nullptr;
  decltype(&BluetoothAuthenticateDeviceEx) pAuthenticateDeviceEx = nullptr;
  decltype(&BluetoothRegisterForAuthenticationEx) pRegisterForAuthenticationEx = nullptr;
  decltype(&BluetoothSendAuthenticationResponseEx) pSendAuthenticationResponseEx = nullptr;

  HMODULE m_hModule = nullptr;
  DWORD m_fLoaded = 0;
  // Whether Load started Winsock, so that Unload cleans up what it started.
  bool m_fWinsockStarted = false;

 private:
  CMSBTStack(const CMSBTStack&) = default;
  CMSBTStack& operator=(const CMSBTStack&) = default;
  // Frees the library and clears the handle, the flag and every entry point.
  void ForgetLibrary();
};

extern CMSBTStack msStack;

// Loads msStack on the first call of the process; true when the Windows stack is loaded.
bool MsStackLoaded();

// The version tests of the adapter: Windows 5.1 or later, 6.2 or later.
bool IsWinXP();
bool IsWin8();
// Whether the process runs under WOW64, asked of kernel32's IsWow64Process once (0 when that
// function does not exist).
bool IsWow64();

namespace zel::stack {
// Unloads msStack and forgets the WOW64 answer, so that the next call loads again against the
// platform as it is then: for hosts that set up a new machine in the same process (tests, the
// command line's in-process runs), as a new module load would.
void ReloadMsStack();
}  // namespace zel::stack
