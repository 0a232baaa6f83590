// The local device through the driver client: up checks (the Windows radio first, then the
// driver's device), the local record (address, name, class, features and the SCO packet types
// and air codings they allow), class and name changes, versions, reset, stack start and stop,
// power state and the Windows-stack security indexes.
#pragma once

#include "platform/base/win_types.h"
#include "stack/btm_if_types.h"

// SCO packet types in the HCI Setup Synchronous Connection encoding, from LMP features:
// 0x01 SCO, 0x02 HV2, 0x04 HV3, 0x08 EV3, 0x10 EV4, 0x20 EV5, 0x40 / 0x80 when 2 / 3 Mb/s EDR
// eSCO is missing (those bits forbid the type).
UINT8 btm_sco_packet_types(const BYTE features[8]);
// 1 CVSD, 2 A-law, 4 u-law.
UINT8 btm_air_coding(const BYTE features[8]);

bool BTM_IsDeviceUp(BYTE* local_bd_addr);
bool IsMsDeviceUp();
bool BTM_IsQntrDeviceUp();
// 2 Windows radio up, else 1 / 0 from the driver; the second form refreshes the Windows state.
UINT8 BTM_GetDeviceUpKind();
UINT8 BTM_RefreshDeviceUpKind();
bool BTM_IsDevicePresent();
bool btm_is_remname_active();
void BTM_DeviceReset(tBTM_RESET_CB p_cb);
bool BTM_StartStack();
bool BTM_StopStack();
void btm_if_power_state_change(UINT8 state);

// 0 unchanged (or on the Windows stack), else the driver's status; 6 when the request fails.
// The class is kept only once accepted, so a failed change can be retried.
UINT8 BTM_SetDeviceClass(const DEV_CLASS dev_class);
// 5 for an empty name or one longer than 248 bytes, else the driver's status; 6 on failure.
UINT8 BTM_SetLocalDeviceName(const char* name);
// The values the last up check kept.
const BYTE* BTM_ReadLocalDeviceClass();
const BYTE* BTM_ReadLocalFeatures();
const BYTE* BTM_ReadLocalDeviceAddress();
const char* BTM_ReadLocalDeviceName();
UINT8 BTM_ReadScoPacketTypes();
UINT8 BTM_ReadAirCoding();
UINT16 BTM_ReadAclDiscReason();  // 65535 when unknown
UINT16 BTM_ReadScoDiscReason();
UINT8 BTM_ReadLocalVersion(tBTM_VERSION_INFO* p_vers);  // 0, or 10
UINT8 BTM_ReadRemoteVersion(const BD_ADDR bd_addr, UINT8* lmp_version, UINT16* manufacturer, UINT16* lmp_sub_version);

// Forgets the Windows-stack state and ProfilePack (read again at the next use).
void BTM_ResetCachedState();
// Reads the Windows radio's address again and sets the up flag from it.
void BTM_RefreshMsState();

// The driver's index, or on the Windows stack the lowest free of 1 to 63; 0 when none.
UINT8 BTM_AllocateSecurityIndex(const BYTE record[16]);
// The number in use after the release on the Windows stack (an index not taken changes
// nothing); 0 on the driver.
UINT8 BTM_ReleaseSecurityIndex(UINT8 index);

// Hand Windows-stack results to the registered device-record and inquiry-results callbacks; 1.
int BTM_ForwardDevRecord(BYTE* bd_addr, BYTE* dev_class, BYTE* bd_name, BYTE* data, UINT8 value);
int BTM_ForwardInqResult(tBTM_INQ_RESULT* result);
