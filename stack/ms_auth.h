// Pairing on the Windows stack through the adapter: handlers for incoming requests, the
// answers, pairings started from here, and the Windows pairing agent's accept setting.
#pragma once

#include "platform/bluetooth/bluetooth_api.h"
#include "stack/ms_types.h"

struct MsAuthContext;
// The caller's handler of a registration; it answers (or not) with MSSendAuthenticationResponse(Ex).
using tMS_AUTH_CALLBACK = int (*)(MsAuthContext* pContext, PBLUETOOTH_DEVICE_INFO pDevice);
using tMS_AUTH_CALLBACK_EX = int (*)(MsAuthContext* pContext, PBLUETOOTH_AUTHENTICATION_CALLBACK_PARAMS pParams);

// One per registration: a PIN the adapter answers with itself, or the caller's handler.
struct MsAuthContext {
  DWORD fPin = 0;
  BYTE pin[BLUETOOTH_MAX_PASSKEY_SIZE] = {};  // ANSI
  UINT8 pinLength = 0;
  tMS_AUTH_CALLBACK p_cb = nullptr;
  tMS_AUTH_CALLBACK_EX p_cbEx = nullptr;
};

// Win32 errors; 31 when not loaded or the entry point is missing. One registration at a time for
// both forms: a new one first ends the one before.
DWORD MsRegisterAuthCallback(const BD_ADDR bd_addr, tMS_AUTH_CALLBACK p_cb);
DWORD MsRegisterAuthCallbackEx(const BD_ADDR bd_addr, tMS_AUTH_CALLBACK_EX p_cb);
// 0 when not loaded, when the unregistration entry point is missing or nothing is registered.
DWORD MsDeregisterAuthCallback();

// The Windows handlers; pvParam is the registration's context.
BOOL MsAuthCallback(LPVOID pvParam, PBLUETOOTH_DEVICE_INFO pDevice);
BOOL MsAuthExCallback(LPVOID pvParam, PBLUETOOTH_AUTHENTICATION_CALLBACK_PARAMS pAuthCallbackParams);

// Pairs with the device, with a PIN (at most 16 bytes are used) or letting Windows ask.
DWORD MSAuthenticateDevice(const BD_ADDR bd_addr, HWND hWnd, LPCSTR p_pin, UINT8 pin_len);
// With a handler or a PIN (a handler wins), registered around this pairing only.
DWORD MSAuthenticateDeviceEx(const BD_ADDR bd_addr, HWND hWnd, LPCSTR p_pin, UINT8 pin_len,
                             tMS_AUTH_CALLBACK_EX p_cb);
// 13 for a null PIN, 31 when not loaded (or, for the extended form, its entry point is missing).
DWORD MSSendAuthenticationResponse(const BD_ADDR bd_addr, int negativeResponse, LPCSTR szPin, int nPinLength);
DWORD MSSendAuthenticationResponseEx(const BD_ADDR bd_addr, BLUETOOTH_AUTHENTICATION_METHOD method,
                                     int negativeResponse, LPCSTR szPin, int nPinLength);
BOOL MSIsSSPSupported();
// Does not need the stack; failures are ignored.
void MSAcceptIncomingAuthenticationRequests(BOOL accept);
