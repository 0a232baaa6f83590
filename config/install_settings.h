// The installation record, HKEY_LOCAL_MACHINE "Software\Veltrix\Install" (where the package is
// installed, its version and options), its send-to switches and the single-value accessors.
#pragma once

#include "config/settings_base.h"
#include "platform/base/win_types.h"

inline constexpr size_t INSTALL_TEXT_CHARS = 260;

class CBTInstallCfg : public CBTCfg {
 public:
  // The installer's own codes; the record keeps whatever number it wrote.
  enum EInstallState : DWORD {};
  enum EUninstallQTXBTUMS : DWORD {};

  CBTInstallCfg();

  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  // The folder the package's libraries are loaded from: the "SysWow64\" folder below
  // "INSTALLDIR" under WOW64, else "INSTALLDIR". Empty when "INSTALLDIR" is empty, so that
  // callers fall back to the bare library name instead of a path relative to the current
  // folder. Points into this object.
  LPCWSTR ConditionalDllPath() const;

  WCHAR m_szInstallDir[INSTALL_TEXT_CHARS] = {};  // with a trailing backslash
  // "INSTALLDIR" followed by "SysWow64\"; empty when "INSTALLDIR" is empty or the two do not fit.
  WCHAR m_szInstallDirWow64[INSTALL_TEXT_CHARS] = {};
  WCHAR m_szZelVers[INSTALL_TEXT_CHARS] = {};
  DWORD m_dwStartPort = 3;
  WCHAR m_szBtExchgFldr[INSTALL_TEXT_CHARS] = {};
  WCHAR m_szBtNetConnName[INSTALL_TEXT_CHARS] = {};
  WCHAR m_szCustomLogoBitmap[INSTALL_TEXT_CHARS] = {};
  DWORD m_dwShowUnplugDeviceDlg = 1;
  WCHAR m_szDisplayName[INSTALL_TEXT_CHARS] = {};
  DWORD m_dwServicePack = 0;
  FILETIME m_ftLastNonUpgradeInstallTime = {};
  DWORD m_dwLangID = 1033;
  WCHAR m_szERIM[INSTALL_TEXT_CHARS] = {};  // stored as REG_BINARY: the wide text and its NUL
  WCHAR m_szDeviceID[INSTALL_TEXT_CHARS] = {};
  DWORD m_dwSmartDongle = 0;
  DWORD m_dwREZA_MPT = 0;
  WCHAR m_szVersion[INSTALL_TEXT_CHARS] = {};  // dotted, "6.3.0.5800"
  DWORD m_dwDriverInstallMask = 0;
  DWORD m_dwProfilePack = 0;
  EInstallState m_eInstallState = EInstallState{0};
  DWORD m_dwCode = 0;
  DWORD m_dwEasyPairIcon = 0;
  DWORD m_dwDisablePreFirstRun = 0;
  DWORD m_dwEnableWin7Help = 0;
  EUninstallQTXBTUMS m_eUninstallQTXBTUMS = EUninstallQTXBTUMS{0};
  DWORD m_dwDisableZELDI = 1;

 private:
  void FormWow64Path();
};

// Each reads the record afresh (defaults when it is missing): nothing is cached, so a change
// made by the installer is seen by the next call.
DWORD GetInstallProfilePack();
DWORD GetProfilePack();
DWORD GetInstallSmartDongle();
// The leading number of "VERSION" ("6.3.0.5800" gives 6, "10.0" gives 10); 0 when the value
// is empty, does not start with a digit or the number does not fit 32 bits.
DWORD GetInstallMajorVersion();

// CBTInstallSendToCfg: which send-to integrations the installer set up,
// HKEY_LOCAL_MACHINE "Software\Veltrix\Install\SendTo".
class CBTInstallSendToCfg : public CBTCfg {
 public:
  CBTInstallSendToCfg();

  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  DWORD m_dwInstallSendToExplorer = 1;
  DWORD m_dwInstallSendToIE = 1;
  DWORD m_dwInstallSendToNotes = 1;
  DWORD m_dwInstallSendToOffice = 1;
  DWORD m_dwInstallSendToWAB = 1;
};
