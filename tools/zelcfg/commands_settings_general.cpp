// "settings general": every value of the user's General key, in the order it is written,
// with the read-only values marked (the PIN code is shown only as set or not).
#include <string>
#include <vector>

#include "config/general_settings.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry_error_text.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/text_table.h"
#include "tools/zelcfg/value_text.h"

namespace zelcfg {

int RunSettingsGeneral(CommandContext& context) {
  if (context.args.size() != 1) return Fail(context, kExitUsage, "usage: zelcfg settings general");
  CBTGeneralCfg cfg;
  const DWORD rc = cfg.Read();
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
    return Fail(context, kExitFailure, "cannot read the general settings: " + zel::registry::RegistryErrorText(rc));
  TextTable table;
  table.AddRow({"VALUE", "DATA", "NOTE"});
  for (const zel::config::CfgValue& value : cfg.Values()) {
    std::vector<std::string> row = {zel::text::Utf16ToUtf8(value.szName), CfgValueText(value)};
    if (value.Has(zel::config::kCfgReadOnly)) row.push_back("read only");
    table.AddRow(row);
  }
  table.Write(context.out);
  if (rc == ERROR_FILE_NOT_FOUND)
    context.out << "(no General key in HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig: these are the defaults)\n";
  return kExitOk;
}

}  // namespace zelcfg
