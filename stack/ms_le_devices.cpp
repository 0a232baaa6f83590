// Present low-energy devices and their addresses, from SetupAPI.
#include "stack/ms_le_devices.h"

#include <cstring>

#include "platform/setupapi/setupapi_narrow.h"
#include "platform/text/hex_digit.h"

namespace {
// Lists the present low-energy device nodes and gets each address from the text of the node's
// hardware identifier. A caller opens the list, reads a node's identifier into a fixed buffer and
// then parses it.
constexpr char kLeHardwareIdPrefix[] = "BTHLE\\Dev_";
}  // namespace

HDEVINFO MsOpenLeDeviceList() {
  return SetupDiGetClassDevsW(&GUID_BLUETOOTHLE_DEVICE_INTERFACE, nullptr, nullptr,
                              DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
}

bool MsParseLeHardwareId(const char* hardwareId, BD_ADDR bda) {
  const size_t prefix = sizeof kLeHardwareIdPrefix - 1;
  if (std::strncmp(hardwareId, kLeHardwareIdPrefix, prefix) != 0) return false;
  // Parsing goes to a local array, so bda stays untouched when a later digit is bad.
  BD_ADDR parsed;
  for (size_t i = 0; i < BD_ADDR_LEN; ++i) {
    const int high = zel::text::HexDigitValue(hardwareId[prefix + 2 * i]);
    // The terminator is no hex digit, so a short identifier ends the parse here; the second
    // character is not read once the first has failed. The pair "4F" gives 4 << 4 | 15 = 0x4F.
    const int low = high < 0 ? -1 : zel::text::HexDigitValue(hardwareId[prefix + 2 * i + 1]);
    if (low < 0) return false;
    parsed[i] = static_cast<BYTE>(high << 4 | low);
  }
  std::memcpy(bda, parsed, BD_ADDR_LEN);
  return true;
}

bool MsReadLeHardwareId(HDEVINFO set, SP_DEVINFO_DATA* node, char (&id)[LE_HARDWARE_ID_BYTES + 1]) {
  // The call may write one byte less than the buffer holds, so the zeroed last byte always
  // terminates the text.
  std::memset(id, 0, sizeof id);
  return SetupDiGetDeviceRegistryPropertyA(set, node, SPDRP_HARDWAREID, nullptr, reinterpret_cast<BYTE*>(id),
                                           LE_HARDWARE_ID_BYTES, nullptr) != FALSE;
}
