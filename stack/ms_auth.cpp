// Authentication over msStack. The registration state is shared with the stack's handler
// threads and kept under one lock; a registration is ended before its context is freed, since
// the end waits for handlers that are still running.
#include "stack/ms_auth.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>

#include "platform/base/win_error.h"
#include "platform/registry/registry.h"
#include "platform/text/code_page.h"
#include "stack/ms_conversions.h"
#include "stack/ms_first_radio.h"
#include "stack/ms_stack.h"

namespace {

// Registers handlers for incoming pairing requests, answers such requests and starts pairings
// through the msStack entry points. The long-lived registration is a single one, kept in
// g_registration under g_lock, while a pairing started here holds its registration and context in
// locals and leaves the shared one alone. Windows calls back with the context, which settles
// whether a stored PIN, the caller's handler or a default gives the answer. A context must
// therefore outlive the registration it was given to.
constexpr WCHAR kAgentKey[] = u"Software\\Microsoft\\BluetoothAuthenticationAgent";
constexpr WCHAR kAcceptValue[] = u"AcceptIncomingRequests";

// Owns its contexts. At most one of the two is set, because RegisterFor ends the earlier
// registration before it stores the next.
struct Registration {
  HBLUETOOTH_AUTHENTICATION_REGISTRATION handle = INVALID_HANDLE_VALUE;
  MsAuthContext* legacyContext = nullptr;
  MsAuthContext* extendedContext = nullptr;
};
std::mutex g_lock;
Registration g_registration;

// Ends the registration (its handlers have returned afterwards) and frees its contexts; lock
// held. The unregistration's result, 0 when there was nothing to end.
DWORD EndRegistration() {
  DWORD result = 0;
  const HANDLE handle = g_registration.handle;
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE && msStack.pUnregisterAuthentication != nullptr)
    result = msStack.pUnregisterAuthentication(handle);
  delete g_registration.legacyContext;
  delete g_registration.extendedContext;
  // Clearing the handle and both pointers keeps a second call from ending or freeing the same
  // registration again.
  g_registration = Registration{};
  return result;
}

// The ANSI PIN as at most 16 wide characters in a zeroed buffer; the characters converted.
ULONG WidePin(LPCSTR pin, int length, WCHAR (&wide)[BLUETOOTH_MAX_PASSKEY_SIZE + 1]) {
  std::fill(std::begin(wide), std::end(wide), WCHAR{0});
  // A length of 20 becomes 16 and one of -1 becomes 0. The buffer has one element more than can be
  // converted, so the text keeps its closing zero.
  const int bytes = std::clamp(length, 0, static_cast<int>(BLUETOOTH_MAX_PASSKEY_SIZE));
  if (pin == nullptr || bytes == 0) return 0;
  const int n = MultiByteToWideChar(CP_ACP, 0, pin, bytes, wide, static_cast<int>(BLUETOOTH_MAX_PASSKEY_SIZE));
  return n > 0 ? static_cast<ULONG>(n) : 0;
}

// Shared body of both registration forms: entry picks the msStack function, Callback the context
// field that receives p_cb, and extended the slot of g_registration that will own the context.
template <class Callback, class Register, class Handler>
DWORD RegisterFor(const BD_ADDR bd_addr, Callback p_cb, Register CMSBTStack::*entry, Handler handler, bool extended) {
  if (!MsStackLoaded() || msStack.*entry == nullptr) return ERROR_GEN_FAILURE;
  const Register reg = msStack.*entry;
  BLUETOOTH_DEVICE_INFO info;
  if (const DWORD rc = MsGetDeviceInfoOnFirstRadio(bd_addr, &info); rc != ERROR_SUCCESS) return rc;
  std::lock_guard<std::mutex> g(g_lock);
  // From here on a failure leaves nothing registered, while the checks above return with the
  // earlier registration still in place.
  EndRegistration();  // the one handle cannot hold two registrations
  auto* context = new (std::nothrow) MsAuthContext{};
  if (context == nullptr) return ERROR_GEN_FAILURE;
  if constexpr (std::is_same_v<Callback, tMS_AUTH_CALLBACK_EX>)
    context->p_cbEx = p_cb;
  else
    context->p_cb = p_cb;
  HBLUETOOTH_AUTHENTICATION_REGISTRATION handle = nullptr;
  const DWORD rc = reg(&info, &handle, handler, context);
  if (rc != ERROR_SUCCESS) {
    // The context was not stored in g_registration yet, so EndRegistration would not find it and
    // it has to be freed here.
    delete context;
    return rc;
  }
  g_registration.handle = handle;
  (extended ? g_registration.extendedContext : g_registration.legacyContext) = context;
  return rc;
}

}  // namespace

DWORD MsRegisterAuthCallback(const BD_ADDR bd_addr, tMS_AUTH_CALLBACK p_cb) {
  return RegisterFor(bd_addr, p_cb, &CMSBTStack::pRegisterForAuthentication, &MsAuthCallback, false);
}

DWORD MsRegisterAuthCallbackEx(const BD_ADDR bd_addr, tMS_AUTH_CALLBACK_EX p_cb) {
  return RegisterFor(bd_addr, p_cb, &CMSBTStack::pRegisterForAuthenticationEx, &MsAuthExCallback, true);
}

DWORD MsDeregisterAuthCallback() {
  if (!MsStackLoaded() || msStack.pUnregisterAuthentication == nullptr) return 0;
  std::lock_guard<std::mutex> g(g_lock);
  return EndRegistration();
}

BOOL MsAuthCallback(LPVOID pvParam, PBLUETOOTH_DEVICE_INFO pDevice) {
  auto* context = static_cast<MsAuthContext*>(pvParam);
  if (context == nullptr) return 0;
  if (context->fPin) {
    WCHAR pin[BLUETOOTH_MAX_PASSKEY_SIZE + 1];
    WidePin(reinterpret_cast<LPCSTR>(context->pin), context->pinLength, pin);
    return static_cast<BOOL>(msStack.pSendAuthenticationResponse(nullptr, pDevice, pin));
  }
  if (context->p_cb != nullptr) return context->p_cb(context, pDevice);
  // With neither a PIN nor a handler the request is not left open: it is answered at once as not
  // authenticated, with a null passkey.
  pDevice->fAuthenticated = FALSE;
  return static_cast<BOOL>(msStack.pSendAuthenticationResponse(nullptr, pDevice, nullptr));
}

// Tries three answers in order: the stored PIN for a legacy request, then the caller's handler,
// then a default that depends on the method.
BOOL MsAuthExCallback(LPVOID pvParam, PBLUETOOTH_AUTHENTICATION_CALLBACK_PARAMS pAuthCallbackParams) {
  auto* context = static_cast<MsAuthContext*>(pvParam);
  if (context == nullptr) return 0;
  BLUETOOTH_AUTHENTICATE_RESPONSE response{};
  // The answer repeats the address and method of the request, which tie it to the pairing being
  // answered.
  response.bthAddressRemote = pAuthCallbackParams->deviceInfo.Address;
  response.authMethod = pAuthCallbackParams->authenticationMethod;
  const bool legacy = response.authMethod == BLUETOOTH_AUTHENTICATION_METHOD_LEGACY;
  // A stored PIN fits only the legacy method. A numeric comparison that reaches a PIN context
  // finds no handler there either and is refused below.
  if (legacy && context->fPin) {
    std::memcpy(response.pinInfo.pin, context->pin, sizeof context->pin);
    response.pinInfo.pinLength = context->pinLength;
    if (msStack.pSendAuthenticationResponseEx != nullptr) msStack.pSendAuthenticationResponseEx(nullptr, &response);
    return 1;
  }
  if (context->p_cbEx != nullptr) return context->p_cbEx(context, pAuthCallbackParams);
  // Without a handler these two methods are refused explicitly; for the remaining ones no response
  // is sent and 1 is returned.
  if (legacy || response.authMethod == BLUETOOTH_AUTHENTICATION_METHOD_NUMERIC_COMPARISON) {
    response.negativeResponse = 1;
    if (msStack.pSendAuthenticationResponseEx != nullptr) msStack.pSendAuthenticationResponseEx(nullptr, &response);
    return 0;
  }
  return 1;
}

// Registers MsAuthExCallback, runs the pairing call, then takes the registration down again. With
// neither PIN nor handler nothing is registered and the pairing runs without a callback from here.
DWORD MSAuthenticateDeviceEx(const BD_ADDR bd_addr, HWND, LPCSTR p_pin, UINT8 pin_len, tMS_AUTH_CALLBACK_EX p_cb) {
  if (!MsStackLoaded() || msStack.pAuthenticateDeviceEx == nullptr || (pin_len != 0 && p_pin == nullptr))
    return ERROR_GEN_FAILURE;
  BLUETOOTH_DEVICE_INFO info;
  if (const DWORD rc = MsGetDeviceInfoOnFirstRadio(bd_addr, &info); rc != ERROR_SUCCESS) return rc;
  MsAuthContext* context = nullptr;
  HBLUETOOTH_AUTHENTICATION_REGISTRATION registration = nullptr;
  if (pin_len != 0 || p_cb != nullptr) {
    if (msStack.pRegisterForAuthenticationEx == nullptr) return ERROR_GEN_FAILURE;
    context = new (std::nothrow) MsAuthContext{};
    if (context == nullptr) return ERROR_GEN_FAILURE;
    if (p_cb != nullptr) {
      context->p_cbEx = p_cb;  // a handler wins over a PIN
    } else {
      context->fPin = 1;
      // A pin_len of 20 is cut to 16, the size of the context's array, and the copy below uses the
      // cut length.
      context->pinLength = std::min<UINT8>(pin_len, BLUETOOTH_MAX_PASSKEY_SIZE);
      std::memcpy(context->pin, p_pin, context->pinLength);
    }
    const DWORD rc = msStack.pRegisterForAuthenticationEx(&info, &registration, &MsAuthExCallback, context);
    if (rc != ERROR_SUCCESS) {
      delete context;
      return rc;  // no pairing without the handler
    }
  }
  const DWORD result =
      msStack.pAuthenticateDeviceEx(nullptr, nullptr, &info, nullptr, MITMProtectionRequiredGeneralBonding);
  // The registration ends before the context is deleted, since a running handler still reads the
  // context through pvParam. Without a registration both steps do nothing.
  if (registration != nullptr) msStack.pUnregisterAuthentication(registration);
  delete context;
  return result;
}

DWORD MSAuthenticateDevice(const BD_ADDR bd_addr, HWND hWnd, LPCSTR p_pin, UINT8 pin_len) {
  if (!MsStackLoaded()) return ERROR_GEN_FAILURE;
  const bool withPin = p_pin != nullptr && pin_len != 0;
  BLUETOOTH_DEVICE_INFO info;
  // The presence of the extended entry point chooses the path; the older call at the end is used
  // only when it is missing.
  if (msStack.pAuthenticateDeviceEx != nullptr) {
    if (withPin) return MSAuthenticateDeviceEx(bd_addr, hWnd, p_pin, pin_len, nullptr);
    if (const DWORD rc = MsGetDeviceInfoOnFirstRadio(bd_addr, &info); rc != ERROR_SUCCESS) return rc;
    return msStack.pAuthenticateDeviceEx(nullptr, nullptr, &info, nullptr, MITMProtectionRequiredGeneralBonding);
  }
  MsGetDeviceInfoOnFirstRadio(bd_addr, &info);  // Windows XP: an unknown device is still tried
  // Without a PIN the older call gets a null passkey of length 0, which makes Windows ask the
  // user.
  if (!withPin) return msStack.pAuthenticateDevice(hWnd, nullptr, &info, nullptr, 0);
  WCHAR pin[BLUETOOTH_MAX_PASSKEY_SIZE + 1];
  const ULONG length = WidePin(p_pin, pin_len, pin);
  return msStack.pAuthenticateDevice(hWnd, nullptr, &info, pin, length);
}

DWORD MSSendAuthenticationResponse(const BD_ADDR bd_addr, int negativeResponse, LPCSTR szPin, int nPinLength) {
  // Tested before the stack, so a null PIN gives ERROR_INVALID_DATA even when the stack is not
  // loaded.
  if (szPin == nullptr) return ERROR_INVALID_DATA;
  if (!MsStackLoaded()) return ERROR_GEN_FAILURE;
  BLUETOOTH_DEVICE_INFO info;
  MsGetDeviceInfoOnFirstRadio(bd_addr, &info);  // errors ignored: the address is what counts
  // This form has no field for a refusal, so negativeResponse travels only in this flag; the PIN
  // is passed on either way.
  info.fAuthenticated = negativeResponse == 0 ? TRUE : FALSE;
  WCHAR pin[BLUETOOTH_MAX_PASSKEY_SIZE + 1];
  WidePin(szPin, nPinLength, pin);
  return msStack.pSendAuthenticationResponse(nullptr, &info, pin);
}

DWORD MSSendAuthenticationResponseEx(const BD_ADDR bd_addr, BLUETOOTH_AUTHENTICATION_METHOD method,
                                     int negativeResponse, LPCSTR szPin, int nPinLength) {
  if (!MsStackLoaded() || msStack.pSendAuthenticationResponseEx == nullptr) return ERROR_GEN_FAILURE;
  BLUETOOTH_AUTHENTICATE_RESPONSE response{};
  BDAToBthAddr(&response.bthAddressRemote, bd_addr);
  response.authMethod = method;
  response.negativeResponse = static_cast<UCHAR>(negativeResponse);
  // For other methods the PIN is ignored and pinInfo stays zeroed, as it does for a legacy answer
  // without a PIN.
  if (method == BLUETOOTH_AUTHENTICATION_METHOD_LEGACY && szPin != nullptr) {
    // Bounds the copy to the 16 bytes of the PIN array: 20 becomes 16, and a negative length
    // becomes 0 before the cast to size_t could turn it into a huge count.
    const int length = std::clamp(nPinLength, 0, static_cast<int>(BLUETOOTH_MAX_PASSKEY_SIZE));
    std::memcpy(response.pinInfo.pin, szPin, static_cast<size_t>(length));
    response.pinInfo.pinLength = static_cast<UCHAR>(length);
  }
  return msStack.pSendAuthenticationResponseEx(nullptr, &response);
}

// Judged by the entry point alone; neither a radio nor a device is asked.
BOOL MSIsSSPSupported() { return MsStackLoaded() && msStack.pAuthenticateDeviceEx != nullptr ? 1 : 0; }

void MSAcceptIncomingAuthenticationRequests(BOOL accept) {
  // Under WOW64 the 64-bit view of the registry is requested, so that a 32-bit process does not
  // write to a view of its own.
  const REGSAM access = KEY_ALL_ACCESS | (IsWow64() ? KEY_WOW64_64KEY : 0);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kAgentKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  // The BOOL is reduced to exactly 0 or 1 before it is stored, whatever nonzero value the caller
  // passed.
  const DWORD value = accept ? 1 : 0;
  RegSetValueExW(key, kAcceptValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}
