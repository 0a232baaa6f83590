// The installation record: its values in the installer's order, the library folder under
// WOW64, and the accessors that read one install value afresh on every call.
#include "config/install_settings.h"

#include <algorithm>
#include <iterator>

#include "config/settings_helpers.h"
#include "config/settings_names.h"
#include "config/settings_values.h"

using namespace zel::config;

namespace {
// Loads and stores the machine-wide installation record and its send-to switches, and answers
// single questions about the record. GetAll() fills the fields and derives the WOW64 folder from
// "INSTALLDIR"; ConditionalDllPath() later picks between the two folders, so it depends on that
// derivation having run. The accessors share no state: each builds an object with its defaults,
// calls Read() and returns one field.
constexpr WCHAR kWow64Folder[] = u"SysWow64\\";
}  // namespace

// The base constructor takes only the key name and its parent path, so the hive is chosen in the
// body, before any read or save.
CBTInstallCfg::CBTInstallCfg() : CBTCfg(u"Install", u"Software\\Veltrix") { m_hBaseKey = HKEY_LOCAL_MACHINE; }

// Must run again whenever m_szInstallDir changes. The parts are joined without a separator, so the
// trailing backslash of "INSTALLDIR" is required: "C:\Veltrix\" (11 characters) plus the 9 of the
// folder gives "C:\Veltrix\SysWow64\" (20).
void CBTInstallCfg::FormWow64Path() {
  const size_t dirLength = FieldLength(m_szInstallDir, INSTALL_TEXT_CHARS);
  // std::size counts the terminating NUL, 10 units in all, so one is taken off.
  const size_t folderLength = std::size(kWow64Folder) - 1;
  // Clearing comes first for two reasons: an early return leaves no old path behind, and the zeros
  // supply the terminator that the two copies do not write.
  std::fill(std::begin(m_szInstallDirWow64), std::end(m_szInstallDirWow64), u'\0');
  // A cut path would name another folder; no path sends callers to the bare library name.
  if (dirLength == 0 || dirLength + folderLength >= INSTALL_TEXT_CHARS) return;
  // The longest folder that gets here has 250 characters: 250 + 9 = 259, which leaves the last of
  // the 260 units for the NUL.
  std::copy(m_szInstallDir, m_szInstallDir + dirLength, m_szInstallDirWow64);
  std::copy(kWow64Folder, kWow64Folder + folderLength, m_szInstallDirWow64 + dirLength);
}

// Results of the single reads are not collected, so ERROR_SUCCESS does not mean that every value
// was present.
DWORD CBTInstallCfg::GetAll(HKEY hKey) {
  GetWideText(hKey, u"INSTALLDIR", m_szInstallDir);
  // Has to follow the read of "INSTALLDIR", its only input.
  FormWow64Path();
  GetWideText(hKey, u"ZELVERS", m_szZelVers);
  GetDwordValue(hKey, u"StartPort", m_dwStartPort);
  GetWideText(hKey, u"BT_EXCHG_FLDR", m_szBtExchgFldr);
  GetWideText(hKey, u"BT_NET_CONN_NAME", m_szBtNetConnName);
  GetWideText(hKey, u"CustomLogoBitmap", m_szCustomLogoBitmap);
  GetDwordValue(hKey, u"ShowUnplugDeviceDlg", m_dwShowUnplugDeviceDlg);
  GetWideText(hKey, u"DisplayName", m_szDisplayName);
  GetDwordValue(hKey, u"ServicePack", m_dwServicePack);
  GetFixedBinary(hKey, u"LastNonUpgradeInstallTime", m_ftLastNonUpgradeInstallTime);
  GetDwordValue(hKey, u"LangID", m_dwLangID);
  GetWideText(hKey, u"ERIM", m_szERIM);
  GetWideText(hKey, u"DeviceID", m_szDeviceID);
  GetDwordValue(hKey, u"SmartDongle", m_dwSmartDongle);
  GetDwordValue(hKey, u"REZA_MPT", m_dwREZA_MPT);
  GetWideText(hKey, u"VERSION", m_szVersion);
  GetDwordValue(hKey, u"DriverInstallMask", m_dwDriverInstallMask);
  GetDwordValue(hKey, u"ProfilePack", m_dwProfilePack);
  // The enum is read through a DWORD that starts with the field's present number. The enum has a
  // fixed DWORD base and no enumerators, so any 32-bit number converts back unchanged.
  DWORD dwInstallState = m_eInstallState;
  GetDwordValue(hKey, u"InstallState", dwInstallState);
  m_eInstallState = EInstallState{dwInstallState};
  GetDwordValue(hKey, u"Code", m_dwCode);
  GetDwordValue(hKey, u"EasyPairIcon", m_dwEasyPairIcon);
  GetDwordValue(hKey, u"DisablePreFirstRun", m_dwDisablePreFirstRun);
  GetDwordValue(hKey, u"EnableWin7Help", m_dwEnableWin7Help);
  DWORD dwUninstall = m_eUninstallQTXBTUMS;
  GetDwordValue(hKey, u"UninstallQTXBTUMS", dwUninstall);
  m_eUninstallQTXBTUMS = EUninstallQTXBTUMS{dwUninstall};
  GetDwordValue(hKey, u"DisableZELDI", m_dwDisableZELDI);
  return ERROR_SUCCESS;
}

// Uses the value names of GetAll(). The WOW64 folder is left out because it is derived anew on
// each load.
DWORD CBTInstallCfg::PutAll(HKEY hKey) {
  PutWideString(hKey, u"INSTALLDIR", m_szInstallDir);
  PutWideString(hKey, u"ZELVERS", m_szZelVers);
  PutDwordValue(hKey, u"StartPort", m_dwStartPort);
  PutWideString(hKey, u"BT_EXCHG_FLDR", m_szBtExchgFldr);
  PutWideString(hKey, u"BT_NET_CONN_NAME", m_szBtNetConnName);
  PutWideString(hKey, u"CustomLogoBitmap", m_szCustomLogoBitmap);
  PutDwordValue(hKey, u"ShowUnplugDeviceDlg", m_dwShowUnplugDeviceDlg);
  PutWideString(hKey, u"DisplayName", m_szDisplayName);
  PutDwordValue(hKey, u"ServicePack", m_dwServicePack);
  PutFixedBinary(hKey, u"LastNonUpgradeInstallTime", m_ftLastNonUpgradeInstallTime);
  PutDwordValue(hKey, u"LangID", m_dwLangID);
  // Unlike the other texts this one is written as binary, so it needs its own helper.
  PutWideTextBinary(hKey, u"ERIM", m_szERIM);
  PutWideString(hKey, u"DeviceID", m_szDeviceID);
  PutDwordValue(hKey, u"SmartDongle", m_dwSmartDongle);
  PutDwordValue(hKey, u"REZA_MPT", m_dwREZA_MPT);
  PutWideString(hKey, u"VERSION", m_szVersion);
  PutDwordValue(hKey, u"DriverInstallMask", m_dwDriverInstallMask);
  PutDwordValue(hKey, u"ProfilePack", m_dwProfilePack);
  PutDwordValue(hKey, u"InstallState", m_eInstallState);
  PutDwordValue(hKey, u"Code", m_dwCode);
  PutDwordValue(hKey, u"EasyPairIcon", m_dwEasyPairIcon);
  PutDwordValue(hKey, u"DisablePreFirstRun", m_dwDisablePreFirstRun);
  PutDwordValue(hKey, u"EnableWin7Help", m_dwEnableWin7Help);
  PutDwordValue(hKey, u"UninstallQTXBTUMS", m_eUninstallQTXBTUMS);
  PutDwordValue(hKey, u"DisableZELDI", m_dwDisableZELDI);
  return ERROR_SUCCESS;
}

// Under WOW64 an install folder of 251 characters or more also gives an empty result, because the
// joined path was not formed.
LPCWSTR CBTInstallCfg::ConditionalDllPath() const {
  if (m_szInstallDir[0] == u'\0') return m_szInstallDirWow64;  // empty as well
  return IsWow64Cached() ? m_szInstallDirWow64 : m_szInstallDir;
}

// The accessors read a fresh object each time; a missing record leaves its defaults.
DWORD GetInstallProfilePack() {
  CBTInstallCfg cfg;
  cfg.Read();
  return cfg.m_dwProfilePack;
}

DWORD GetProfilePack() { return GetInstallProfilePack(); }

DWORD GetInstallSmartDongle() {
  CBTInstallCfg cfg;
  cfg.Read();
  return cfg.m_dwSmartDongle;
}

// An empty version starts with NUL, which lies below '0' and so gives 0 without parsing; a leading
// blank or sign ends the same way.
DWORD GetInstallMajorVersion() {
  CBTInstallCfg cfg;
  cfg.Read();
  const WCHAR first = cfg.m_szVersion[0];
  if (first < u'0' || first > u'9') return 0;
  DWORD major = 0;
  // On failure the content of major is ignored in favour of 0.
  return ParseDecimal(cfg.m_szVersion, major) ? major : 0;
}

// The backslash in the key name reaches one level below the installation record while the parent
// path stays the same.
CBTInstallSendToCfg::CBTInstallSendToCfg() : CBTCfg(u"Install\\SendTo", u"Software\\Veltrix") {
  m_hBaseKey = HKEY_LOCAL_MACHINE;
}

DWORD CBTInstallSendToCfg::GetAll(HKEY hKey) {
  GetDwordValue(hKey, u"InstallSendToExplorer", m_dwInstallSendToExplorer);
  GetDwordValue(hKey, u"InstallSendToIE", m_dwInstallSendToIE);
  GetDwordValue(hKey, u"InstallSendToNotes", m_dwInstallSendToNotes);
  GetDwordValue(hKey, u"InstallSendToOffice", m_dwInstallSendToOffice);
  GetDwordValue(hKey, u"InstallSendToWAB", m_dwInstallSendToWAB);
  return ERROR_SUCCESS;
}

DWORD CBTInstallSendToCfg::PutAll(HKEY hKey) {
  PutDwordValue(hKey, u"InstallSendToExplorer", m_dwInstallSendToExplorer);
  PutDwordValue(hKey, u"InstallSendToIE", m_dwInstallSendToIE);
  PutDwordValue(hKey, u"InstallSendToNotes", m_dwInstallSendToNotes);
  PutDwordValue(hKey, u"InstallSendToOffice", m_dwInstallSendToOffice);
  PutDwordValue(hKey, u"InstallSendToWAB", m_dwInstallSendToWAB);
  return ERROR_SUCCESS;
}
