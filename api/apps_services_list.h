// The merged service list of one device: the SDK's list and the device's service cache in one
// list of at most ORV_MAX_SERVICE_RECORDS records, and the cached services alone.
#pragma once

#include "package/sdk/orv_api.h"
#include "platform/base/win_types.h"

inline constexpr WORD APPS_UUID_SERIAL_PORT = 0x1101;
inline constexpr WORD APPS_UUID_LAN_ACCESS = 0x1102;
inline constexpr WORD APPS_UUID_HEADSET = 0x1108;
inline constexpr WORD APPS_UUID_AUDIO_SINK = 0x110B;
inline constexpr WORD APPS_UUID_HEADSET_GATEWAY = 0x1112;
inline constexpr WORD APPS_UUID_PANU = 0x1115;
inline constexpr WORD APPS_UUID_NAP = 0x1116;
inline constexpr WORD APPS_UUID_GN = 0x1117;
inline constexpr WORD APPS_UUID_BIP = 0x111B;
inline constexpr WORD APPS_UUID_HANDSFREE = 0x111E;
inline constexpr WORD APPS_UUID_PHONEBOOK = 0x1126;

// The merged list's result when its work lists cannot be allocated.
inline constexpr OrvRc APPS_SERVICES_NO_MEMORY = 1;

// The 16-bit class of a GUID on the Bluetooth base UUID; 0 for any other GUID.
WORD ServiceUuid16(GUID guid);

// The records of the SDK's list whose class has an application entry (imaging ones only with
// usable features), then the cache entries not already listed, in registry order. Unless fAll,
// the network access service hides LAN access, and either hides group network and PAN user;
// group network hides PAN user. Hands-free always hides headset. At most dwMax records go to
// pServices and *pdwCount is their number. fCacheOnly: the SDK is not asked. The SDK's result
// (ORV_SUCCESS when not asked; a failure leaves *pdwCount 0), or APPS_SERVICES_NO_MEMORY.
OrvRc ZELAPPS_GapGetAvailableServices(const BD_ADDR bda, DWORD* pdwCount, DWORD dwMax, tBT_SERVICE_INFO* pServices,
                                      BOOL fAll, BOOL fCacheOnly);
// One record per service cache entry of the device, in registry order (state 1; imaging
// entries without usable features are left out), at most dwMax into pServices.
void ZELAPPS_GetCachedServices(const BD_ADDR bda, DWORD* pdwCount, tBT_SERVICE_INFO* pServices, DWORD dwMax);
