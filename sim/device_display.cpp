// The defaults of a device's display: a container id from its address, an icon by its class.
#include "sim/device_display.h"

#include <cstdio>

#include "sim/remote_device.h"

namespace sim {
namespace {

constexpr int kFirstDeviceIconId = 2000;
constexpr std::uint32_t kLastIconMajorClass = 7;

std::string IconLocation(int id) { return std::string(kDeviceIconFile) + ",-" + std::to_string(id); }

}  // namespace

std::string ContainerIdOf(const RemoteDevice& device) {
  if (!device.display.containerId.empty()) return device.display.containerId;
  const auto a = static_cast<unsigned long long>(device.address);
  char text[40];
  std::snprintf(text, sizeof text, "{6c0bd0e0-%04x-4b1c-a5e1-%012llx}", static_cast<unsigned>((a >> 32) & 0xFFFF), a);
  return text;
}

int DefaultShellIconId(std::uint32_t classOfDevice) {
  const std::uint32_t major = (classOfDevice >> 8) & 0x1F;
  return kFirstDeviceIconId + static_cast<int>(major <= kLastIconMajorClass ? major : 0);
}

std::string ShellIconOf(const RemoteDevice& device) {
  if (!device.display.shellIcon.empty()) return device.display.shellIcon;
  return IconLocation(DefaultShellIconId(device.classOfDevice));
}

std::string ComputerShellIcon() { return IconLocation(kComputerShellIconId); }

}  // namespace sim
