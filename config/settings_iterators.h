// CBTCfgIterator: walks the subkeys of one configuration key, and the iterators of each
// enumerated key of the store.
#pragma once

#include "config/settings_base.h"
#include "platform/base/win_types.h"
#include "platform/registry/registry.h"

class CBTCfgIterator {
 public:
  explicit CBTCfgIterator(LPCWSTR szKeyPath);
  virtual ~CBTCfgIterator();
  CBTCfgIterator(const CBTCfgIterator&) = delete;
  CBTCfgIterator& operator=(const CBTCfgIterator&) = delete;

  // Next subkey name into szName (260 characters); false when there is none or the key
  // cannot be opened (the open is tried again on the next call).
  bool GetNext(WCHAR* szName);
  // Number of subkeys, 0 when the key cannot be opened; does not move the walk.
  DWORD GetCount();

  WCHAR m_szKeyPath[CFG_KEY_CHARS];
  HKEY m_hKey;
  DWORD m_dwIndex;
  HKEY m_hBaseKey;

 private:
  bool EnsureOpen();
};

class CBTServiceCfgIterator : public CBTCfgIterator {
 public:
  CBTServiceCfgIterator();
};

class CBTAppsCfgIterator : public CBTCfgIterator {
 public:
  CBTAppsCfgIterator();
};

class CBTInstalledPimCfgIterator : public CBTCfgIterator {
 public:
  CBTInstalledPimCfgIterator();
};

class CBTCustomAppsCfgIterator : public CBTCfgIterator {
 public:
  CBTCustomAppsCfgIterator();
};

class CBTConnectionInfoCfgIterator : public CBTCfgIterator {
 public:
  CBTConnectionInfoCfgIterator();
};

// Entries of the auto-connect list are numbered; GetNext gives the number.
class CBTAutoConnectIterator : public CBTCfgIterator {
 public:
  CBTAutoConnectIterator();
  // The next entry's number parsed from its name ("%d"); false when there is none.
  // A name that is not a number is skipped.
  bool GetNext(DWORD& dwEntryNumber);
};

// The cached services of one device (HKEY_LOCAL_MACHINE).
class CBTServiceCacheCfgIterator : public CBTCfgIterator {
 public:
  explicit CBTServiceCacheCfgIterator(const BYTE* pbAddress);
};
