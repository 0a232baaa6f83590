// BTM_IF, the native client of the package's kernel stack driver "\\.\ZELKRNL": the driver
// connection, application registration, the reader thread that hands each event record to
// its callback, the read mask, and the security and pairing requests. When the install
// setting ProfilePack is non-zero the package runs on the Windows stack and the driver is
// not used (registration and most requests answer at once). Messages go to LogMsg, level 1.
#pragma once

#include "platform/base/win_types.h"
#include "stack/btm_if_types.h"

// The driver connection. Open: a handle or INVALID_HANDLE_VALUE (the last error says why).
HANDLE btm_if_open_driver();
// The version through the request handle, 0 when the driver does not answer.
DWORD btm_if_get_driver_version(HANDLE driver);
// True when registered (or on the Windows stack); with start_reader false only opens the
// driver and clears the registrations.
bool btm_if_register(bool start_reader);
void btm_if_shutdown();
void btm_if_deregister();
// Sends the read mask that the registered callbacks need.
void btm_if_set_read_mask();
DWORD btm_if_read_thread(LPVOID parameter);
// Hands one event record (at most 509 bytes; shorter ones are zero-filled, those without a
// code ignored) to its callback, on the calling thread.
void btm_if_dispatch_event(const BYTE* record, DWORD length);

// What the other driver clients of this process share.
HANDLE btm_if_driver_handle();
DWORD btm_if_driver_version();
DWORD btm_if_app_handle();
DWORD btm_if_read_mask();
bool btm_if_stack_stopped();
// ProfilePack, read once and kept (until BTM_ResetCachedState).
bool btm_if_on_ms_stack();

// Filters: the caller's bytes go to the driver as they are.
void BTM_SetInquiryFilters(const BYTE* filters, DWORD length);
void BTM_SetFilters(const BYTE* filters, DWORD length);
void BTM_SetFilters2(const BYTE* filters, DWORD length);

UINT8 BTM_SetTraceLevel(UINT8 level);
void BTM_SetSecurityMode(UINT8 mode);
// A PIN longer than 16 bytes is refused (logged, nothing sent).
void BTM_SetPinType(UINT8 pin_type, const BYTE* pin, UINT8 pin_len);
void BTM_SetPairableMode(BOOL allow_pairing, BOOL connect_only_paired);
void BTM_ConfirmReqReply(UINT8 reply, const BD_ADDR bd_addr);
// False for a service id outside the 64-entry table (nothing recorded or sent).
bool BTM_SetSecurityLevel(UINT8 service_id);
bool BTM_AddDevice(const BD_ADDR bd_addr, const DEV_CLASS dev_class, const BYTE* bd_name, const BYTE* features,
                   const UINT32* trusted_mask, const BYTE* link_key);
bool BTM_DeleteDevice(const BD_ADDR bd_addr);
UINT8 BTM_UnpairDevice(const BD_ADDR bd_addr);  // 1, or 9
void BTM_PINCodeReply(const BD_ADDR bd_addr, const UINT32* trusted_mask);
void BTM_DeviceAuthorized(const BD_ADDR bd_addr, const UINT32* record);
// 1 started, 0 on the Windows stack, 5 a PIN longer than 16, 9 failure, 12 local device down.
UINT8 BTM_SecBond(const BD_ADDR bd_addr, UINT8 pin_len, const BYTE* pin, const UINT32* trusted_mask);

bool BTM_SecRegister(const tBTM_APPL_INFO* p_cb_info);
bool BTM_SecRegisterAuthenticationCallbacks(tBTM_PIN_CB p_pin_callback, tBTM_AUTH_COMPLETE_CB p_auth_callback);
bool BTM_SecRegisterLinkKeyNotificationCallback(tBTM_LINK_KEY_CB p_callback);
// False when both listener slots are taken.
bool BTM_RegisterDeviceEventListener(tBTM_SEC_EVENT_CB p_callback);
