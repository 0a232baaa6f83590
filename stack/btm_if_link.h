// ACL link control through the driver client: packet types, connection state, link policy,
// supervision, park mode, role switch, LAN access and PAN requests and the feature masks.
#pragma once

#include "platform/base/win_types.h"
#include "stack/btm_if_types.h"

inline constexpr size_t BTM_LAP_CONFIG_BYTES = 206;
inline constexpr size_t BTM_PAN_UUID_RECORD_BYTES = 18;
inline constexpr size_t BTM_PAN_STATS_WORDS = 5;

UINT8 BTM_SetPacketTypes(const BD_ADDR bd_addr, UINT16 packet_types);  // 6 when the driver is not open
// 0 when the driver file is absent (checked once and kept) or the request fails.
UINT8 BTM_IsAclConnectionUp(const BD_ADDR bd_addr);
UINT16 BTM_GetNumAclLinks();
// Status; on the Windows stack mode 0 (active) when connected, else 6.
UINT8 BTM_ReadAclMode(const BD_ADDR bd_addr, UINT8* p_mode);
// Status; 0 on the Windows stack.
UINT8 BTM_SetLinkPolicy(const BD_ADDR bd_addr, const BYTE policy[8]);
UINT8 BTM_SetLinkSuperTout(const BD_ADDR bd_addr, UINT16 timeout);
UINT8 BTM_SetParkMode(const BD_ADDR bd_addr, UINT16 max_interval, UINT16 min_interval);
UINT8 BTM_CancelParkMode(const BD_ADDR bd_addr);
// 0 sent, 9 failed.
UINT8 BTM_SetDefaultLinkPolicy(UINT16 policy);
UINT8 BTM_SetDefaultLinkSuperTout(UINT16 timeout);
// Status; 0 when the request fails. The outcome arrives as a role event.
UINT8 BTM_SwitchRole(const BD_ADDR bd_addr, UINT8 new_role);
UINT8 BTM_SwitchRoleEx(const BD_ADDR bd_addr, UINT8 new_role);

// True when the driver took the request.
bool BTM_LAPServiceStart(const BYTE config[BTM_LAP_CONFIG_BYTES]);
bool BTM_LAPServiceStop();
bool BTM_LAPConfigChanged(const BYTE config[BTM_LAP_CONFIG_BYTES]);
// 1 when the driver took the request, else 0.
UINT8 BTM_PANConnect(const BD_ADDR bd_addr, UINT8 role, const BYTE local_uuid[BTM_PAN_UUID_RECORD_BYTES],
                     const BYTE remote_uuid[BTM_PAN_UUID_RECORD_BYTES]);
UINT8 BTM_PANDisconnect(const BD_ADDR bd_addr);
// The driver fills the five words of `result` (the request carries its address).
UINT8 BTM_PANGetConnectionStats(const BD_ADDR bd_addr, UINT16 value, DWORD result[BTM_PAN_STATS_WORDS]);
bool BTM_SetVeltrixFeatureMask(UINT32 word1, UINT32 word2);
bool BTM_ClrVeltrixFeatureMask(UINT32 word1, UINT32 word2);
bool BTM_ChangeAclProfileMask(UINT8 operation, const BD_ADDR bd_addr, UINT32 mask);
