// "icons ADDR|local": a device's (or the computer's) icon ids by state, its icon index in the
// resource library, the icon file and index the shell shows, and each service's icon id.
// "icon-bitmap ID FILE [LIBRARY]": icon group ID of the resource library (or LIBRARY) written
// as a 24-bit bitmap file.
#include <cstring>
#include <fstream>

#include "desktop/bt_icon_utils.h"
#include "desktop/device_icon_path.h"
#include "orvapiM/zel_os_utils.h"
#include "package/resource_library/resource_library.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "sim/address.h"
#include "sim/world.h"
#include "tools/zelcfg/device_argument.h"
#include "tools/zelcfg/host_file_path.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

constexpr int kIconStates = 3;

std::string IconIds(CBTIconUtils& icons, const BYTE* dc) {
  std::string text;
  for (int state = 0; state < kIconStates; ++state)
    text += zel::text::FormatA("%s%u (state %d)", state == 0 ? "" : ", ", icons.GetDeviceIconId(dc, state), state);
  return text;
}

std::string IconFileText(bool found, const WString& path, int index) {
  if (!found) return "none (no entry in the shell's devices folder)";
  return zel::text::Utf16ToUtf8(path) + (index != 0 ? zel::text::FormatA(", index %d", index) : std::string());
}

int ShowIcons(CommandContext& context) {
  if (context.args.size() != 1) return Fail(context, kExitUsage, "usage: zelcfg icons ADDR|local");
  zel::package::RegisterResourceLibrary();
  const std::string& which = context.args[0];
  const bool local = which == "local";
  BYTE bda[6] = {};
  if (!local && !ParseDeviceBytes(which, bda)) return RefuseDeviceAddress(context, which);
  sim::Address address = 0;
  for (BYTE b : bda) address = address << 8 | b;
  std::uint32_t cod = 0;
  std::string name;
  std::vector<std::uint16_t> services;
  if (local) {
    const auto radio = sim::TheWorld().Radio();
    if (!radio) return Fail(context, kExitFailure, "this machine has no radio");
    cod = radio->classOfDevice;
    name = radio->name;
  } else {
    const auto device = sim::TheWorld().Device(address);
    if (!device || !device->paired) return Fail(context, kExitFailure, "no paired device " + which);
    cod = device->classOfDevice;
    name = device->name;
    for (const auto& s : device->services) services.push_back(s.uuid16);
  }
  const BYTE dc[3] = {static_cast<BYTE>(cod >> 16), static_cast<BYTE>(cod >> 8), static_cast<BYTE>(cod)};
  CBTIconUtils icons;
  WString path;
  int index = 0;
  const bool found = local ? GetLocalDeviceIconPath(path, &index) : GetDeviceIconPath(bda, path, &index);
  TextTable identity;
  identity.AddRow({"DEVICE", local ? "this computer" : which, name});
  identity.AddRow({"CLASS", zel::text::FormatA("0x%06x", cod)});
  identity.AddRow({"ICON IDS", IconIds(icons, dc)});
  identity.AddRow({"ICON INDEX", std::to_string(icons.GetDeviceIconIndex(dc, 0)) + " (in the resource library)"});
  identity.AddRow({"ICON FILE", IconFileText(found, path, index)});
  identity.Write(context.out);
  if (services.empty()) return kExitOk;
  context.out << "\n";
  TextTable table;
  table.AddRow({"SERVICE", "ICON ID"});
  for (std::uint16_t uuid : services) table.AddRow({zel::text::FormatA("0x%04x", uuid), std::to_string(icons.GetServiceIconId(uuid, 0))});
  table.Write(context.out);
  return kExitOk;
}

std::optional<std::int32_t> IconId(const std::string& text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int value = std::stoi(text);
  if (value < 1 || value > 0xFFFF) return std::nullopt;
  return value;
}

int WriteIconBitmap(CommandContext& context) {
  if (context.args.size() != 2 && context.args.size() != 3)
    return Fail(context, kExitUsage, "usage: zelcfg icon-bitmap ID FILE [LIBRARY]");
  const auto id = IconId(context.args[0]);
  if (!id) return Fail(context, kExitUsage, "'" + context.args[0] + "' is not an icon id (1 to 65535)");
  zel::package::RegisterResourceLibrary();
  HostFilePath out(u"C:\\zelcfg-out");
  WString target;
  std::string error;
  if (!out.Resolve(context.args[1], &target, &error)) return Fail(context, kExitFailure, error);
  orvapiM::orvOSUtils utils;
  const std::u16string library = context.args.size() == 3 ? zel::text::Utf8ToUtf16(context.args[2]) : utils.GetBtRezFullPath();
  if (!utils.ExtractIconToBitmap(*id, library, target))
    return Fail(context, kExitFailure,
                "icon " + context.args[0] + " of " + zel::text::Utf16ToUtf8(library) + " could not be written to " +
                    context.args[1]);
  std::ifstream file(context.args[1], std::ios::binary);
  char headers[54] = {};
  if (!file.read(headers, sizeof headers)) return Fail(context, kExitFailure, context.args[1] + ": not written");
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t bits = 0;
  std::memcpy(&width, headers + 18, 4);
  std::memcpy(&height, headers + 22, 4);
  std::memcpy(&bits, headers + 28, 2);
  context.out << context.args[1] << ": " << width << " x " << height << ", " << bits << "-bit\n";
  return kExitOk;
}

const Command kIconCommands[] = {
    {"icons", "ADDR|local: icon ids by state, the shell's icon file and index, each service's icon id", ShowIcons, true},
    {"icon-bitmap", "ID FILE [LIBRARY]: write icon group ID of the resource library as a .bmp", WriteIconBitmap, true},
};

}  // namespace

std::span<const Command> IconCommands() { return kIconCommands; }

}  // namespace zelcfg
