// Address, UUID and name conversions between the SDK's records and the stack server.
#include "package/sdk/orv_conversions.h"

#include <cstring>

namespace zel::package::sdk {

// Converts addresses and GUIDs with the most significant byte first, and bounds text going in and
// out. ToSimAddress and FromSimAddress undo each other: 00 11 22 33 44 55 is 0x001122334455.
sim::Address ToSimAddress(const BYTE* bda) {
  sim::Address address = 0;
  for (size_t i = 0; i < ORV_BD_ADDR_LEN; ++i) address = address << 8 | bda[i];
  return address;
}

void FromSimAddress(sim::Address address, BYTE* bda) {
  for (size_t i = 0; i < ORV_BD_ADDR_LEN; ++i)
    bda[i] = static_cast<BYTE>(address >> (8 * (ORV_BD_ADDR_LEN - 1 - i)));
}

sim::StackUuid ToStackUuid(const GUID& guid) {
  sim::StackUuid uuid{};
  // Data1 to Data3 are numbers and are split by shifts, so Data1 0x0000110B gives 00 00 11 0B;
  // Data4 is already a byte sequence.
  for (int i = 0; i < 4; ++i) uuid[i] = static_cast<std::uint8_t>(guid.Data1 >> (24 - 8 * i));
  uuid[4] = static_cast<std::uint8_t>(guid.Data2 >> 8);
  uuid[5] = static_cast<std::uint8_t>(guid.Data2);
  uuid[6] = static_cast<std::uint8_t>(guid.Data3 >> 8);
  uuid[7] = static_cast<std::uint8_t>(guid.Data3);
  std::memcpy(uuid.data() + 8, guid.Data4, 8);
  return uuid;
}

GUID BaseGuid(WORD uuid16) {
  return GUID{uuid16, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
}

std::string_view BoundedName(const char* name) {
  if (!name) return {};
  // The view borrows the caller's buffer, which must outlive its use.
  return std::string_view(name, strnlen(name, kMaxServiceNameInput));
}

void CopyUtf8(std::string_view text, char* out, size_t size) {
  if (size == 0) return;
  // With size 4, the bytes 61 62 C3 A9 start at n = 3, where A9 is a continuation byte, so n drops
  // to 2.
  size_t n = std::min(text.size(), size - 1);
  // Step back over continuation bytes so a character is never cut in two.
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace zel::package::sdk
