// CBTServiceCacheCfg: one cached service of a device, HKEY_LOCAL_MACHINE
// "Software\Veltrix\BTConfig\Devices" \ address \ entry number ("0", "1", ...), and the
// routines that look up, remove and purge cached services.
#pragma once

#include "config/device_address.h"
#include "config/settings_base.h"
#include "config/settings_level_group.h"
#include "platform/base/win_types.h"

inline constexpr size_t SERVICE_NAME_LEN = 260;

class CBTServiceCacheCfg : public CBTCfg {
 public:
  CBTServiceCacheCfg();
  CBTServiceCacheCfg(LPCWSTR szAddress, LPCWSTR szKeyName);
  CBTServiceCacheCfg(const BYTE* pbAddress, LPCWSTR szKeyName);
  // Locate the device's entry for this service, or name a new one; Security and
  // DefaultConnection come from the entry found (0 for a new one).
  CBTServiceCacheCfg(const BYTE* pbAddress, const char* pszServiceNameUTF8, DWORD dwUuid);
  // The same, with the given Security and DefaultConnection.
  CBTServiceCacheCfg(const BYTE* pbAddress, const char* pszServiceNameUTF8, DWORD dwUuid, DWORD dwSecurity,
                     DWORD dwDefaultConnection);
  CBTServiceCacheCfg(const CBTServiceCacheCfg& scCfg) = default;

  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  // Level group: the base, the service name, the address text, "UUID", "Security",
  // "DefaultConnection" and "SdpAttr".
  CFG_LEVEL_GROUP(CBTServiceCacheCfg, CBTCfg)

  // Copy the names into pszOut (cbOut bytes, cut and terminated); nothing for a null buffer.
  void GetServiceNameUTF8(char* pszOut, size_t cbOut) const;
  void GetAltServiceName(char* pszOut, size_t cbOut) const;

  BYTE m_bdAddr[BD_ADDR_LEN] = {};
  WCHAR m_szBdAddr[BD_ADDR_TEXT_CHARS + 1] = {};
  char m_szServiceNameUTF8[SERVICE_NAME_LEN] = {};
  DWORD m_dwUUID = 0;
  DWORD m_dwSecurity = 0;
  DWORD m_dwDefaultConnection = 0;
  DWORD m_dwSdpAttr = 0;
  // Filled by no operation of the store.
  char m_szAltServiceName[SERVICE_NAME_LEN] = {};

 private:
  void SetAddress(const BYTE* pbAddress);
  void Locate(const char* pszServiceNameUTF8, bool fTakeSecurityFromEntry);
};

// Deletes every cached service of the device; false when one could not be deleted.
bool PurgeServiceCache(const BYTE* pbAddress);
// The cached name of the service with dwUuid: an entry named exactly pszName, else the last
// entry with the UUID, else pszName itself; into pszOut (cbOut bytes).
void GetCachedServiceName(const BYTE* pbAddress, DWORD dwUuid, const char* pszName, char* pszOut, size_t cbOut);
// The same walk, answering the entries' second names.
void GetCachedServiceAltName(const BYTE* pbAddress, DWORD dwUuid, const char* pszName, char* pszOut, size_t cbOut);
// Deletes the cached entry named exactly pszName with dwUuid; false only when it exists
// and could not be deleted.
bool RemoveCachedService(const BYTE* pbAddress, const char* pszName, DWORD dwUuid);
