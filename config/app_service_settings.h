// The common record of service and application entries (CBTAppSrvCfg), the service and
// application bases that fix their key paths, and the look-ups of an entry by service class.
// Entries are numbered subkeys whose numbers mean nothing: an entry is found by its "UUID".
#pragma once

#include "config/settings_base.h"
#include "config/settings_level_group.h"
#include "config/settings_value_bindings.h"
#include "platform/base/win_types.h"

inline constexpr WCHAR kServicesKeyPath[] = u"Software\\Veltrix\\BTConfig\\Services";
inline constexpr WCHAR kApplicationsKeyPath[] = u"Software\\Veltrix\\BTConfig\\Applications";

inline constexpr size_t APPSRV_TEXT_CHARS = 260;
inline constexpr size_t APPSRV_GUID_TEXT_CHARS = 40;
inline constexpr size_t APPSRV_DESCRIPTION_CHARS = 1040;

class CBTAppSrvCfg : public CBTCfg {
 public:
  // szKeyName may be null: leaves then locate their entry by UUID on Read.
  CBTAppSrvCfg(LPCWSTR szKeyName, LPCWSTR szKeyPath);
  CBTAppSrvCfg(const CBTAppSrvCfg& scCfg) = default;

  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  // UUID, the four security values, the binary GUID, Name and Description, then the key.
  // The copy adds the GUID text and both libraries; neither covers DefaultRadio or
  // InstallOnDemand (the copy constructor copies everything).
  CFG_LEVEL_GROUP(CBTAppSrvCfg, CBTCfg)

  // Walks the subkeys of m_hBaseKey \ szKeyPath in enumeration order for the first whose
  // "UUID" is dwUuid and, when szName is given, whose "Name" equals it exactly. True with the
  // subkey's name in szKeyName (260 characters); else szKeyName is emptied.
  bool FindCfgByUUID(WCHAR* szKeyName, LPCWSTR szKeyPath, DWORD dwUuid, LPCWSTR szName = nullptr) const;
  // The same walk, matching the GUID parsed from each subkey's "GUID" text.
  bool FindCfgByGUID(WCHAR* szKeyName, LPCWSTR szKeyPath, const GUID& guid, LPCWSTR szName = nullptr) const;

  // The common record's values in the order GetAll reads them.
  zel::config::CfgValueList CommonValues() const;

  DWORD m_dwUUID = 0;  // 16-bit service class
  DWORD m_dwDefaultRadio = 1;
  DWORD m_dwAuthorization = 0;
  DWORD m_dwAuthentication = 0;
  DWORD m_dwEncryption = 0;
  DWORD m_dwSecurityId = 0;
  WCHAR m_szName[APPSRV_TEXT_CHARS] = {};
  WCHAR m_szGUID[APPSRV_GUID_TEXT_CHARS] = {};
  GUID m_guid = {};  // parsed from m_szGUID when that is in braced form
  WCHAR m_szStatusDll[APPSRV_TEXT_CHARS] = {};
  WCHAR m_szPropertiesDll[APPSRV_TEXT_CHARS] = {};
  WCHAR m_szDescription[APPSRV_DESCRIPTION_CHARS] = {};
  DWORD m_dwInstallOnDemand = 1;

 protected:
  // Read of a leaf: an unnamed entry is first located by dwUuid (and szName) under the
  // object's root; ERROR_FILE_NOT_FOUND, reading nothing, when no entry carries it.
  DWORD ReadLocated(DWORD dwUuid, LPCWSTR szName = nullptr);
};

class CBTServiceCfg : public CBTAppSrvCfg {
 public:
  explicit CBTServiceCfg(LPCWSTR szKeyName = nullptr);
  CBTServiceCfg(const CBTServiceCfg& scCfg) = default;

  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  // The common record and "Auto".
  CFG_LEVEL_GROUP(CBTServiceCfg, CBTAppSrvCfg)

  // FindCfgByUUID under the services' key path.
  bool FindKey(WCHAR* szKeyName, DWORD dwUuid, LPCWSTR szName = nullptr) const;

  DWORD m_dwAuto = 0;
  DWORD m_dwDoNotUseMicrosoftDevice = 0;  // read, never written

 private:
  zel::config::CfgValueList ServiceValues() const;
};

class CBTAppCfg : public CBTAppSrvCfg {
 public:
  explicit CBTAppCfg(LPCWSTR szKeyName = nullptr);
  CBTAppCfg(const CBTAppCfg& scCfg) = default;

  // The common record.
  CFG_LEVEL_GROUP(CBTAppCfg, CBTAppSrvCfg)

  // FindCfgByUUID under the applications' key path.
  bool FindKey(WCHAR* szKeyName, DWORD dwUuid, LPCWSTR szName = nullptr) const;
};

// "UUID" of HKEY_CURRENT_USER \ szKeyPath \ szKeyName; 0 when the entry or value is missing.
DWORD ReadCfgUUID(LPCWSTR szKeyName, LPCWSTR szKeyPath);
// Empties szBuffer, then reads the entry's "Name" into it (cbBuffer bytes). The error of the
// open, or 0.
DWORD ReadCfgName(LPCWSTR szKeyName, LPCWSTR szKeyPath, WCHAR* szBuffer, DWORD cbBuffer);
