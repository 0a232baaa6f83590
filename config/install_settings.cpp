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

DWORD CBTInstallCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += GetWideText(hKey, u"INSTALLDIR", m_szInstallDir);
  FormWow64Path();
  result += GetWideText(hKey, u"ZELVERS", m_szZelVers);
  result += GetDwordValue(hKey, u"StartPort", m_dwStartPort);
  result += GetWideText(hKey, u"BT_EXCHG_FLDR", m_szBtExchgFldr);
  result += GetWideText(hKey, u"BT_NET_CONN_NAME", m_szBtNetConnName);
  result += GetWideText(hKey, u"CustomLogoBitmap", m_szCustomLogoBitmap);
  result += GetDwordValue(hKey, u"ShowUnplugDeviceDlg", m_dwShowUnplugDeviceDlg);
  result += GetWideText(hKey, u"DisplayName", m_szDisplayName);
  result += GetDwordValue(hKey, u"ServicePack", m_dwServicePack);
  result += GetFixedBinary(hKey, u"LastNonUpgradeInstallTime", m_ftLastNonUpgradeInstallTime);
  result += GetDwordValue(hKey, u"LangID", m_dwLangID);
  result += GetWideText(hKey, u"ERIM", m_szERIM);
  result += GetWideText(hKey, u"DeviceID", m_szDeviceID);
  result += GetDwordValue(hKey, u"SmartDongle", m_dwSmartDongle);
  result += GetDwordValue(hKey, u"REZA_MPT", m_dwREZA_MPT);
  result += GetWideText(hKey, u"VERSION", m_szVersion);
  result += GetDwordValue(hKey, u"DriverInstallMask", m_dwDriverInstallMask);
  result += GetDwordValue(hKey, u"ProfilePack", m_dwProfilePack);
  DWORD dwInstallState = m_eInstallState;
  result += GetDwordValue(hKey, u"InstallState", dwInstallState);
  m_eInstallState = EInstallState{dwInstallState};
  result += GetDwordValue(hKey, u"Code", m_dwCode);
  result += GetDwordValue(hKey, u"EasyPairIcon", m_dwEasyPairIcon);
  result += GetDwordValue(hKey, u"DisablePreFirstRun", m_dwDisablePreFirstRun);
  result += GetDwordValue(hKey, u"EnableWin7Help", m_dwEnableWin7Help);
  DWORD dwUninstall = m_eUninstallQTXBTUMS;
  result += GetDwordValue(hKey, u"UninstallQTXBTUMS", dwUninstall);
  m_eUninstallQTXBTUMS = EUninstallQTXBTUMS{dwUninstall};
  result += GetDwordValue(hKey, u"DisableZELDI", m_dwDisableZELDI);
  return result.code();
}

DWORD CBTInstallCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += PutWideString(hKey, u"INSTALLDIR", m_szInstallDir);
  result += PutWideString(hKey, u"ZELVERS", m_szZelVers);
  result += PutDwordValue(hKey, u"StartPort", m_dwStartPort);
  result += PutWideString(hKey, u"BT_EXCHG_FLDR", m_szBtExchgFldr);
  result += PutWideString(hKey, u"BT_NET_CONN_NAME", m_szBtNetConnName);
  result += PutWideString(hKey, u"CustomLogoBitmap", m_szCustomLogoBitmap);
  result += PutDwordValue(hKey, u"ShowUnplugDeviceDlg", m_dwShowUnplugDeviceDlg);
  result += PutWideString(hKey, u"DisplayName", m_szDisplayName);
  result += PutDwordValue(hKey, u"ServicePack", m_dwServicePack);
  result += PutFixedBinary(hKey, u"LastNonUpgradeInstallTime", m_ftLastNonUpgradeInstallTime);
  result += PutDwordValue(hKey, u"LangID", m_dwLangID);
  result += PutWideTextBinary(hKey, u"ERIM", m_szERIM);
  result += PutWideString(hKey, u"DeviceID", m_szDeviceID);
  result += PutDwordValue(hKey, u"SmartDongle", m_dwSmartDongle);
  result += PutDwordValue(hKey, u"REZA_MPT", m_dwREZA_MPT);
  result += PutWideString(hKey, u"VERSION", m_szVersion);
  result += PutDwordValue(hKey, u"DriverInstallMask", m_dwDriverInstallMask);
  result += PutDwordValue(hKey, u"ProfilePack", m_dwProfilePack);
  result += PutDwordValue(hKey, u"InstallState", m_eInstallState);
  result += PutDwordValue(hKey, u"Code", m_dwCode);
  result += PutDwordValue(hKey, u"EasyPairIcon", m_dwEasyPairIcon);
  result += PutDwordValue(hKey, u"DisablePreFirstRun", m_dwDisablePreFirstRun);
  result += PutDwordValue(hKey, u"EnableWin7Help", m_dwEnableWin7Help);
  result += PutDwordValue(hKey, u"UninstallQTXBTUMS", m_eUninstallQTXBTUMS);
  result += PutDwordValue(hKey, u"DisableZELDI", m_dwDisableZELDI);
  return result.code();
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
  zel::config::CfgResult result;
  result += GetDwordValue(hKey, u"InstallSendToExplorer", m_dwInstallSendToExplorer);
  result += GetDwordValue(hKey, u"InstallSendToIE", m_dwInstallSendToIE);
  result += GetDwordValue(hKey, u"InstallSendToNotes", m_dwInstallSendToNotes);
  result += GetDwordValue(hKey, u"InstallSendToOffice", m_dwInstallSendToOffice);
  result += GetDwordValue(hKey, u"InstallSendToWAB", m_dwInstallSendToWAB);
  return result.code();
}

DWORD CBTInstallSendToCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += PutDwordValue(hKey, u"InstallSendToExplorer", m_dwInstallSendToExplorer);
  result += PutDwordValue(hKey, u"InstallSendToIE", m_dwInstallSendToIE);
  result += PutDwordValue(hKey, u"InstallSendToNotes", m_dwInstallSendToNotes);
  result += PutDwordValue(hKey, u"InstallSendToOffice", m_dwInstallSendToOffice);
  result += PutDwordValue(hKey, u"InstallSendToWAB", m_dwInstallSendToWAB);
  return result.code();
}
