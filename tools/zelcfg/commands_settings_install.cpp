// "settings install": the installation record, value by value in the installer's order,
// through CBTInstallCfg, and the folder the package's libraries are loaded from.
#include <string>

#include "config/install_settings.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry_error_text.h"
#include "platform/kernel/clock.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

// Reads the installation record once and prints its fields as a two-column table, in the fixed
// order of the AddRow calls. Text fields pass through FieldText, which shows an empty one as
// "(empty)"; numbers are printed in decimal, the install time as a UTC date and the driver mask in
// hexadecimal. Nothing is printed to the output unless the read succeeds. A field added to
// CBTInstallCfg needs its own AddRow call to appear here.
std::string FieldText(const WCHAR* field) { return field[0] == u'\0' ? "(empty)" : zel::text::Utf16ToUtf8(field); }

std::string InstallTimeText(const FILETIME& ft) {
  // A FILETIME counts from the start of 1601, so without this test an unset time would be printed
  // as a date in that year.
  if (ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0) return "(not set)";
  SYSTEMTIME st{};
  // A time that cannot be converted is shown raw, high half first, so that the sixteen digits read
  // as one 64-bit number.
  if (!FileTimeToSystemTime(&ft, &st)) return zel::text::FormatA("0x%08x%08x", ft.dwHighDateTime, ft.dwLowDateTime);
  return zel::text::FormatA("%04u-%02u-%02u %02u:%02u:%02u UTC", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                            st.wSecond);
}

}  // namespace

int RunSettingsInstall(CommandContext& context) {
  if (context.args.size() != 1) return Fail(context, kExitUsage, "usage: zelcfg settings install");
  CBTInstallCfg cfg;
  const DWORD rc = cfg.Read();
  if (rc == ERROR_FILE_NOT_FOUND)
    return Fail(context, kExitFailure, "no installation record (HKEY_LOCAL_MACHINE\\Software\\Veltrix\\Install)");
  if (rc != ERROR_SUCCESS)
    return Fail(context, kExitFailure, "cannot read the installation record: " + zel::registry::RegistryErrorText(rc));
  const auto number = [](DWORD value) { return std::to_string(value); };
  TextTable table;
  table.AddRow({"VALUE", "DATA"});
  table.AddRow({"INSTALLDIR", FieldText(cfg.m_szInstallDir)});
  table.AddRow({"ZELVERS", FieldText(cfg.m_szZelVers)});
  table.AddRow({"StartPort", number(cfg.m_dwStartPort)});
  table.AddRow({"BT_EXCHG_FLDR", FieldText(cfg.m_szBtExchgFldr)});
  table.AddRow({"BT_NET_CONN_NAME", FieldText(cfg.m_szBtNetConnName)});
  table.AddRow({"CustomLogoBitmap", FieldText(cfg.m_szCustomLogoBitmap)});
  table.AddRow({"ShowUnplugDeviceDlg", number(cfg.m_dwShowUnplugDeviceDlg)});
  table.AddRow({"DisplayName", FieldText(cfg.m_szDisplayName)});
  table.AddRow({"ServicePack", number(cfg.m_dwServicePack)});
  table.AddRow({"LastNonUpgradeInstallTime", InstallTimeText(cfg.m_ftLastNonUpgradeInstallTime)});
  table.AddRow({"LangID", number(cfg.m_dwLangID)});
  table.AddRow({"ERIM", FieldText(cfg.m_szERIM)});
  table.AddRow({"DeviceID", FieldText(cfg.m_szDeviceID)});
  table.AddRow({"SmartDongle", number(cfg.m_dwSmartDongle)});
  table.AddRow({"REZA_MPT", number(cfg.m_dwREZA_MPT)});
  table.AddRow({"VERSION", FieldText(cfg.m_szVersion)});
  table.AddRow({"DriverInstallMask", zel::text::FormatA("0x%08x", cfg.m_dwDriverInstallMask)});
  table.AddRow({"ProfilePack", number(cfg.m_dwProfilePack)});
  table.AddRow({"InstallState", number(cfg.m_eInstallState)});
  table.AddRow({"Code", number(cfg.m_dwCode)});
  table.AddRow({"EasyPairIcon", number(cfg.m_dwEasyPairIcon)});
  table.AddRow({"DisablePreFirstRun", number(cfg.m_dwDisablePreFirstRun)});
  table.AddRow({"EnableWin7Help", number(cfg.m_dwEnableWin7Help)});
  table.AddRow({"UninstallQTXBTUMS", number(cfg.m_eUninstallQTXBTUMS)});
  table.AddRow({"DisableZELDI", number(cfg.m_dwDisableZELDI)});
  table.AddRow({"(library folder)", FieldText(cfg.ConditionalDllPath())});
  table.Write(context.out);
  return kExitOk;
}

}  // namespace zelcfg
