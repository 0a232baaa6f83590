// Look-ups across all service (and application) entries: service class, security record id
// and name of the first matching entry, and the reset of the headset services' start flag.
#pragma once

#include "platform/base/win_types.h"

// Each walks the service entries in enumeration order, reading each as a CBTServiceCfg; the
// first match wins. Entries that cannot be read are skipped.

// True with the entry's UUID. With no match, SecurityId 31 still answers 0x1104.
bool GetServiceUuidBySecurityId(DWORD dwSecurityId, DWORD* pdwUuid);
bool GetServiceSecurityIdByUuid(DWORD dwUuid, DWORD* pdwSecurityId);
// True with the entry's "Name" in szName (cchName characters); szName is empty otherwise,
// also when the name does not fit.
bool GetServiceNameBySecurityId(DWORD dwSecurityId, WCHAR* szName, size_t cchName);
// As above, by UUID; the LAN-access, headset and audio-gateway variants map to the entry
// that serves them first.
bool GetServiceNameByUuid(DWORD dwUuid, WCHAR* szName, size_t cchName);
// The "Name" of the first application entry with dwUuid (the LAN-access variants mapped to
// 0x1102); szName is left as it was when there is none, and may be null.
bool GetAppNameByUuid(DWORD dwUuid, WCHAR* szName, size_t cchName);

// Sets "Auto" to 0 in every headset, hands-free and audio-gateway service entry that has it
// set; true when at least one entry was saved.
bool ResetHeadsetServicesAuto();
