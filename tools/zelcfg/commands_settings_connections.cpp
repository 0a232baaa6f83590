// "settings connections": the user's connection entries, one row each in the registry's
// order: the device, its service and the entry's own numbers.
#include <string>

#include "config/connection_settings.h"
#include "config/device_address.h"
#include "config/settings_iterators.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry_error_text.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_text.h"
#include "tools/zelcfg/text_table.h"
#include "tools/zelcfg/value_text.h"

namespace zelcfg {

int RunSettingsConnections(CommandContext& context) {
  if (context.args.size() != 1) return Fail(context, kExitUsage, "usage: zelcfg settings connections");
  CBTConnectionInfoCfgIterator entries;
  WCHAR szName[CFG_KEY_CHARS];
  TextTable table;
  table.AddRow({"CONNECTION", "DEVICE", "DEVICE NAME", "CLASS", "SERVICE", "SERVICE NAME", "DEFAULT", "FLAGS"});
  size_t rows = 0;
  while (entries.GetNext(szName)) {
    ++rows;
    const std::string name = zel::text::Utf16ToUtf8(szName);
    CBTConnectionInfoCfg entry(szName);
    const DWORD rc = entry.Read();
    if (rc != ERROR_SUCCESS) {
      table.AddRow({name, "(unreadable: " + zel::registry::RegistryErrorText(rc) + ")"});
      continue;
    }
    const CBTAppCfg* app = entry.AppCfg();
    table.AddRow({name, zel::text::Utf16ToUtf8(zel::config::FormatDeviceAddress(entry.m_abBDAddress)),
                  ByteFieldText(entry.m_szBDName, BD_NAME_LEN), HexBytesText(entry.m_abBDDevClass, DEV_CLASS_LEN),
                  Hex16Text(static_cast<std::uint16_t>(app->m_dwUUID)), WideFieldText(app->m_szName, APPSRV_TEXT_CHARS),
                  std::string(YesNo(entry.m_dwDefaultConnection != 0)), NumberText(entry.m_dwFlags)});
  }
  if (rows == 0) {
    context.out << "(no connection entries in HKEY_CURRENT_USER\\Software\\Veltrix\\Connections)\n";
    return kExitOk;
  }
  table.Write(context.out);
  return kExitOk;
}

}  // namespace zelcfg
