// Words and number forms for device facts shown by zelcfg.
#include "tools/zelcfg/device_text.h"

#include <array>
#include <cstdio>

namespace zelcfg {

// Turns raw Bluetooth numbers into short words and hexadecimal text for display. The functions
// keep no state, and a number beyond its table gets a fallback word instead of an error, so
// callers need no range check first.
std::string_view MajorClassName(std::uint32_t classOfDevice) {
  static constexpr std::array<std::string_view, 10> kNames = {
      "misc", "computer", "phone", "network", "audio/video",
      "peripheral", "imaging", "wearable", "toy", "health"};
  // Drops the minor class below and the service bits above: 0x5a020c >> 8 is 0x5a02, and & 0x1F
  // leaves 2, "phone".
  const std::uint32_t major = (classOfDevice >> 8) & 0x1F;
  if (major < kNames.size()) return kNames[major];
  // Five bits reach 31, so 10 to 30 end here as "reserved".
  return major == 0x1F ? "uncategorized" : "reserved";
}

std::string ClassOfDeviceText(std::uint32_t classOfDevice) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%06x", static_cast<unsigned>(classOfDevice & 0xFFFFFF));
  return std::string(hex) + " " + std::string(MajorClassName(classOfDevice));
}

std::string CoreVersionText(std::uint8_t version) {
  static constexpr std::array<std::string_view, 14> kCoreVersions = {
      "1.0b", "1.1", "1.2", "2.0", "2.1", "3.0", "4.0",
      "4.1", "4.2", "5.0", "5.1", "5.2", "5.3", "5.4"};
  // The version number is the table index: 13 gives "5.4", while 14 gives "14 (unknown)".
  const std::string core =
      version < kCoreVersions.size() ? "core " + std::string(kCoreVersions[version]) : "unknown";
  return std::to_string(version) + " (" + core + ")";
}

std::string Hex16Text(std::uint16_t value) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04x", static_cast<unsigned>(value));
  return hex;
}

std::string_view YesNo(bool value) { return value ? "yes" : "no"; }

}  // namespace zelcfg
