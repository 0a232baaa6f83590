// Base-UUID arithmetic for the stack server's service classes.
#include "sim/stack_server_uuid.h"

#include <algorithm>
#include <cstdio>

namespace sim {
namespace {
// Places a 16-bit class in bytes 2 and 3 of the base UUID and reads it back, after checking that
// the other bytes match the base.
constexpr StackUuid kBase = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                             0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
}  // namespace

StackUuid BaseUuid(std::uint16_t uuid16) {
  StackUuid uuid = kBase;
  // High byte first: 0x111E puts 0x11 in byte 2 and 0x1E in byte 3.
  uuid[2] = static_cast<std::uint8_t>(uuid16 >> 8);
  uuid[3] = static_cast<std::uint8_t>(uuid16);
  return uuid;
}

std::optional<std::uint16_t> ShortUuid(const StackUuid& uuid) {
  if (uuid[0] != 0 || uuid[1] != 0 || !std::equal(uuid.begin() + 4, uuid.end(), kBase.begin() + 4))
    return std::nullopt;
  return static_cast<std::uint16_t>(uuid[2] << 8 | uuid[3]);
}

std::string FormatUuid(const StackUuid& u) {
  // 32 hex digits, 4 hyphens and the closing null make 37.
  char text[37];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", u[0], u[1],
                u[2], u[3], u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12], u[13], u[14], u[15]);
  return text;
}

}  // namespace sim
