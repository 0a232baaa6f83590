// "shell-items [list|install|update|remove|uninstall]": the My Computer items of paired
// devices. list shows each mapped device's class and whether it is registered and shown; the
// others run the installer's entry point and print its trace lines.
#include <ostream>

#include "desktop/dev_clsids.h"
#include "desktop/guid_text.h"
#include "desktop/my_comp_items.h"
#include "desktop/shell_item_keys.h"
#include "package/resource_library/resource_library.h"
#include "package/vdp_filter/vdp_filter_library.h"
#include "platform/base/win_error.h"
#include "platform/registry/delete_faults.h"
#include "platform/registry/registry.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "sim/world.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

constexpr DWORD kTextBytes = 520;

std::ostream* g_traceOut = nullptr;

void PrintTrace(LPCSTR line) {
  if (g_traceOut == nullptr) return;
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  *g_traceOut << text << "\n";
}

std::string ValueText(HKEY root, const std::u16string& key) {
  WCHAR text[kTextBytes / sizeof(WCHAR) + 1] = {};
  DWORD bytes = kTextBytes;
  if (SHGetValueW(root, key.c_str(), nullptr, nullptr, text, &bytes) != ERROR_SUCCESS) return "";
  return zel::text::Utf16ToUtf8(text);
}

bool KeyExists(HKEY root, const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

int List(CommandContext& context) {
  CZelDevClsids classes(&PrintTrace);
  if (classes.m_devices.size() == 0) {
    context.out << "no device has a shell item class\n";
    return kExitOk;
  }
  TextTable table;
  table.AddRow({"ADDRESS", "CLASS ID", "REGISTERED", "SHOWN", "NAME", "ICON"});
  for (size_t i = 0; i < classes.m_devices.size(); ++i) {
    const ZelAddrGuidEntry& e = classes.m_devices[i];
    const CGuidStr clsid(e.clsid);
    const std::u16string key = std::u16string(kClsidKeyPrefix) + clsid.Text();
    const bool shown = KeyExists(HKEY_CURRENT_USER, std::u16string(kMyCompNameSpaceKey) + u"\\" + clsid.Text());
    table.AddRow({zel::text::FormatA("%012I64x", e.address), zel::text::Utf16ToUtf8(clsid.Text()),
                  e.isPresent ? "yes" : "no", shown ? "yes" : "no", ValueText(HKEY_CLASSES_ROOT, key),
                  ValueText(HKEY_CLASSES_ROOT, key + u"\\DefaultIcon")});
  }
  table.Write(context.out);
  return kExitOk;
}

int ShellItems(CommandContext& context) {
  const std::string action = context.args.empty() ? "list" : context.args[0];
  if (context.args.size() > 1) return Fail(context, kExitUsage, "usage: zelcfg shell-items [list|install|update|remove|uninstall]");
  zel::package::RegisterResourceLibrary();
  zel::package::RegisterVdpFilterLibrary();
  if (const auto failures = sim::TheWorld().Fault(zel::registry::kDeleteFailuresFault);
      failures && std::holds_alternative<std::int64_t>(*failures) && std::get<std::int64_t>(*failures) > 0)
    zel::registry::ScriptDeleteFailures(static_cast<unsigned>(std::get<std::int64_t>(*failures)));
  g_traceOut = &context.out;
  int result = kExitOk;
  if (action == "list") {
    result = List(context);
  } else if (action == "install" || action == "update" || action == "remove" || action == "uninstall") {
    if (action != "remove" && action != "uninstall" && !KeyExists(HKEY_LOCAL_MACHINE, kInstallKey)) {
      g_traceOut = nullptr;
      return Fail(context, kExitFailure, "no installation settings (HKLM\\SOFTWARE\\Veltrix\\Install INSTALLDIR): "
                                         "nothing can be registered");
    }
    if (action == "install") ZelMyCompItemsInstallAllPaired(&PrintTrace, TRUE);
    if (action == "update") ZelMyCompItemsUpdate(&PrintTrace);
    if (action == "remove") ZelMyCompItemsDeleteAll(&PrintTrace);
    if (action == "uninstall") ZelMyCompItemsUninstallAll(&PrintTrace);
  } else {
    result = Fail(context, kExitUsage, "'" + action + "' is not list, install, update, remove or uninstall");
  }
  g_traceOut = nullptr;
  zel::registry::ScriptDeleteFailures(0);
  return result;
}

const Command kShellItemCommands[] = {
    {"shell-items", "[list|install|update|remove|uninstall]: the My Computer items of paired devices", ShellItems, true},
};

}  // namespace

std::span<const Command> ShellItemCommands() { return kShellItemCommands; }

}  // namespace zelcfg
