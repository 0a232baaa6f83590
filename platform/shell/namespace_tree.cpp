// The Control Panel, its devices folder over the world's paired devices, and My Computer over
// the user's NameSpace key.
#include "platform/shell/namespace_tree.h"

#include "platform/registry/registry.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "sim/device_display.h"
#include "sim/world.h"

namespace zel::shell::detail {
namespace {

constexpr WCHAR kDevicesFolderId[] = u"devices";
constexpr WCHAR kAppearanceFolderId[] = u"appearance";
constexpr DWORD kNameSpaceSubkeyChars = 260;
constexpr DWORD kClassNameBytes = 520;
constexpr DWORD kMaxNameSpaceItems = 1000;

NamespaceItem DeviceEntry(std::u16string id, std::u16string name, const std::string& containerId,
                          const std::string& icon) {
  NamespaceItem item;
  item.id = std::move(id);
  item.displayName = std::move(name);
  item.folder = true;  // the shell opens a device's entry as a folder of its functions
  item.details = {{PKEY_FunctionInstanceId, u"DDO:" + text::Utf8ToUtf16(containerId)},
                  {PKEY_DeviceDisplay_Icon, text::Utf8ToUtf16(icon)}};
  return item;
}

std::vector<NamespaceItem> DevicesFolderItems() {
  auto& world = sim::TheWorld();
  std::vector<NamespaceItem> items;
  const auto radio = world.Radio();
  items.push_back(DeviceEntry(u"computer", radio && !radio->name.empty() ? text::Utf8ToUtf16(radio->name) : u"Computer",
                              sim::kComputerContainerId, sim::ComputerShellIcon()));
  for (const auto& device : world.Devices()) {
    if (!device.paired || !device.display.inDevicesFolder) continue;
    items.push_back(DeviceEntry(text::FormatW(u"%012llx", static_cast<unsigned long long>(device.address)),
                                text::Utf8ToUtf16(device.name), sim::ContainerIdOf(device), sim::ShellIconOf(device)));
  }
  return items;
}

std::vector<NamespaceItem> ControlPanelItems() {
  std::vector<NamespaceItem> items;
  items.push_back({kAppearanceFolderId, u"Appearance and Personalization", true, {}});
  if (sim::TheWorld().Fault(kNoDevicesFolderFault) != sim::FaultValue(true))
    items.push_back({kDevicesFolderId, kDevicesFolderName, true, {}});
  return items;
}

// The default value of HKCR CLSID\<class>, or the class text when it has none.
std::u16string ClassDisplayName(const std::u16string& classText) {
  const std::u16string key = u"CLSID\\" + classText;
  WCHAR name[kClassNameBytes / sizeof(WCHAR) + 1] = {};
  DWORD type = REG_NONE;
  DWORD bytes = kClassNameBytes;
  if (SHGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, &type, name, &bytes) != ERROR_SUCCESS || type != REG_SZ ||
      name[0] == 0)
    return classText;
  return name;
}

std::vector<NamespaceItem> MyComputerItems() {
  std::vector<NamespaceItem> items;
  HKEY nameSpace = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kMyComputerNameSpaceKey, 0, KEY_READ, &nameSpace) != ERROR_SUCCESS) return items;
  for (DWORD index = 0; index < kMaxNameSpaceItems; ++index) {
    WCHAR subkey[kNameSpaceSubkeyChars] = {};
    DWORD chars = kNameSpaceSubkeyChars;
    const LSTATUS rc = RegEnumKeyExW(nameSpace, index, subkey, &chars, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_MORE_DATA) continue;
    if (rc != ERROR_SUCCESS) break;
    items.push_back({std::u16string(u"cls:") + subkey, ClassDisplayName(subkey), true, {}});
  }
  RegCloseKey(nameSpace);
  return items;
}

const NamespaceItem* FindChild(const std::vector<NamespaceItem>& items, const std::u16string& id) {
  for (const auto& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

}  // namespace

std::optional<std::vector<NamespaceItem>> NamespaceChildren(const std::vector<std::u16string>& path) {
  if (path.empty()) return std::vector<NamespaceItem>{{kControlPanelId, u"Control Panel", true, {}},
                                                      {kMyComputerId, u"Computer", true, {}}};
  if (path[0] == kMyComputerId) {
    if (path.size() == 1) return MyComputerItems();
    return std::nullopt;
  }
  if (path[0] != kControlPanelId) return std::nullopt;
  const std::vector<NamespaceItem> panel = ControlPanelItems();
  if (path.size() == 1) return panel;
  const NamespaceItem* folder = FindChild(panel, path[1]);
  if (folder == nullptr || path.size() > 2) return std::nullopt;
  if (folder->id == kDevicesFolderId) return DevicesFolderItems();
  return std::vector<NamespaceItem>{};
}

}  // namespace zel::shell::detail
