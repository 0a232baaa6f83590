// CBTCfg: the base of every registry-backed settings class (where an entry lives, reading,
// writing, numbering, and the base level of comparison and copy).
#pragma once

#include "config/settings_access.h"
#include "platform/base/win_types.h"
#include "platform/registry/registry.h"

class CBTCfg {
 public:
  CBTCfg();
  // szKeyName may be null (empty name); szKeyPath is the parent path below the root hive.
  CBTCfg(LPCWSTR szKeyName, LPCWSTR szKeyPath);
  CBTCfg(const CBTCfg& scCfg);
  virtual ~CBTCfg() = default;

  // Win32 error codes: 0 on success, else the first failure: of the key open or create, or of
  // a value read or write (GetAll, PutAll). Save and SaveAs write the record in one registry
  // transaction, so a failure leaves none of its values written.
  virtual DWORD Read();
  virtual DWORD SaveAs(LPCWSTR szSubKeyName);
  virtual DWORD Save();
  virtual DWORD GetAll(HKEY hKey) = 0;
  virtual DWORD PutAll(HKEY hKey) = 0;
  virtual void SetBaseKey(HKEY hKey);

  // Base level group: root hive, key name and key path.
  virtual bool IsEqualCfg(const CBTCfg& scCfg) const;
  virtual void CopyCfg(const CBTCfg& scCfg);
  virtual bool operator!=(const CBTCfg& scCfg) const { return !IsEqualCfg(scCfg); }
  virtual bool operator==(const CBTCfg& scCfg) const { return IsEqualCfg(scCfg); }
  virtual CBTCfg& operator=(const CBTCfg& scCfg) {
    CopyCfg(scCfg);
    return *this;
  }

  // Sets the key name; false (name left empty) when it does not fit the 260-character field.
  bool SetKeyName(LPCWSTR szKeyName);
  // Full key below the root: "%s\%s" of path and name.
  WString FullKeyPath() const;

  WCHAR m_szKeyPath[CFG_KEY_CHARS];
  WCHAR m_szKeyName[CFG_KEY_CHARS];
  HKEY m_hBaseKey;

 protected:
  // Set when the key given to a constructor is unusable (too long for its field, or a
  // malformed name a derived class refuses); Read, Save and SaveAs then answer
  // ERROR_INVALID_NAME instead of working on a cut or different key.
  bool m_fKeyInvalid = false;
};
