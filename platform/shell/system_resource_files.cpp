// The resource files' icons (16, 32 and 48 pixel 32-bit images and a 32 pixel 8-bit one),
// their texts, and the control panel's menu template.
#include "platform/shell/system_resource_files.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/icon_image_builder.h"

namespace zel::shell {
namespace {

constexpr WORD MF_POPUP = 0x0010;
constexpr WORD MF_END = 0x0080;
constexpr WORD kMenuType = 4;

void PutWord(std::vector<BYTE>& out, WORD w) {
  out.push_back(static_cast<BYTE>(w & 0xFF));
  out.push_back(static_cast<BYTE>(w >> 8));
}
void PutText(std::vector<BYTE>& out, std::u16string_view text) {
  for (char16_t c : text) PutWord(out, c);
  PutWord(out, 0);
}

std::vector<BYTE> MenuTemplate(std::u16string_view popup, const std::vector<std::pair<WORD, std::u16string>>& items) {
  std::vector<BYTE> out(4, 0);  // version 0, no header extension
  PutWord(out, MF_POPUP | MF_END);
  PutText(out, popup);
  for (size_t i = 0; i < items.size(); ++i) {
    PutWord(out, i + 1 == items.size() ? MF_END : 0);
    PutWord(out, items[i].first);
    PutText(out, items[i].second);
  }
  return out;
}

DWORD ColorOf(UINT id) { return ((id * 2654435761u) >> 8) & 0x00FFFFFF; }

// Icon groups of the given ids, with their images numbered from 1.
void AddIcons(module::Resources& resources, const std::vector<UINT>& ids) {
  WORD nextImage = 1;
  for (UINT id : ids) {
    const DWORD color = ColorOf(id);
    const std::vector<gdi::IconImageSpec> images = {
        {16, 16, 32, color}, {32, 32, 32, color}, {48, 48, 32, color}, {32, 32, 8, color}};
    resources.icons[id] = gdi::BuildIconGroup(images, nextImage);
    for (const auto& image : images)
      resources.data.push_back({module::kIconType, nextImage++, gdi::BuildIconImage(image)});
  }
}

}  // namespace

module::Resources ControlPanelMenuResources() {
  module::Resources resources;
  resources.data.push_back({module::ResourceId(kMenuType), module::ResourceId(static_cast<WORD>(kControlPanelMenuId)),
                            MenuTemplate(u"&Bluetooth", {{2141, u"&Add a Bluetooth Device"},
                                                         {2142, u"Show Bluetooth &Devices"},
                                                         {2147, u"&Open Settings"},
                                                         {2159, u"Turn Adapter O&n"},
                                                         {2160, u"Turn Adapter O&ff"}})});
  return resources;
}

void RegisterSystemResourceFiles() {
  module::Resources ddo;
  AddIcons(ddo, {2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2100});
  module::RegisterModule(u"DDORes.dll", {}, std::move(ddo));

  module::Resources discovery;
  AddIcons(discovery, {101, 102});
  discovery.strings = {{101, u"Devices and Printers"}, {102, u"Other Devices"}};
  module::RegisterModule(u"FunctionDiscoveryFolder.dll", {}, std::move(discovery));

  module::Resources mouse;
  AddIcons(mouse, {100, 200});
  mouse.strings = {{100, u"Mouse"}, {200, u"Keyboard"}};
  module::RegisterModule(u"main.cpl", {}, std::move(mouse));

  module::Resources network;
  AddIcons(network, {1});
  network.strings = {{1, u"Network and Sharing Center"}, {2, u"Network"}};
  module::RegisterModule(u"netcenter.dll", {}, std::move(network));
}

}  // namespace zel::shell
