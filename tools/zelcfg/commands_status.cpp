// "status ADDR": the connection-status window of a device through the status library the
// settings name ("DefaultStatusDll" of the general settings when no entry names one), shown
// by the presenter.
#include <string>

#include "desktop/connection_status.h"
#include "package/status/status_library.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_argument.h"

namespace zelcfg {
namespace {

constexpr GUID kNoService = {};

int RunStatus(CommandContext& context) {
  if (context.args.size() != 1) return Fail(context, kExitUsage, "usage: zelcfg status ADDR");
  BD_ADDR address = {};
  if (!ParseDeviceBytes(context.args[0], address)) return RefuseDeviceAddress(context, context.args[0]);
  zel::package::RegisterStatusLibrary();
  CBTConnectionStatus status(kNoService, u"");
  const DWORD result = status.Show(address, kNoService, "", 0, 0, 0);
  const std::string library = zel::text::Utf16ToUtf8(status.m_szStatusDll);
  if (result == BT_CSS_NO_GENERAL_SETTINGS)
    return Fail(context, kExitFailure,
                "the general settings cannot be read: set \"DefaultStatusDll\" in "
                "HKCU\\Software\\Veltrix\\BTConfig\\General (the stand-in is zelstatus.dll)");
  if (result == BT_CSS_NO_LIBRARY)
    return Fail(context, kExitFailure,
                library.empty() ? std::string("no status library is named: set \"DefaultStatusDll\" in "
                                              "HKCU\\Software\\Veltrix\\BTConfig\\General (the stand-in is zelstatus.dll)")
                                : "the status library '" + library + "' does not load or lacks " +
                                      BT_CSS_SHOW_MODAL_EXPORT);
  if (result == BT_CSS_NO_MEMORY) return Fail(context, kExitFailure, "out of memory");
  context.out << "status library " << library << " answered " << result << "\n";
  return kExitOk;
}

constexpr Command kStatusCommands[] = {
    {"status", "ADDR: the device's connection status through the status library (\"DefaultStatusDll\")", RunStatus,
     true},
};

}  // namespace

std::span<const Command> StatusCommands() { return kStatusCommands; }

}  // namespace zelcfg
