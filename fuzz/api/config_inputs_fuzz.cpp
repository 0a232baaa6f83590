// The configuration object's readers of outside data on arbitrary input: the first byte picks
// the reader. A device-interface record as the device window receives it (its size field says
// how long it is), or a registry value holding an indirect string ("@library,-number").
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "api/device_window.h"
#include "api/pim_text.h"
#include "platform/window/device_notification.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  ++data;
  --size;
  if ((choice & 1) == 0) {
    // At least a header's room, so that the size field itself can be read.
    std::vector<std::uint8_t> record(std::max(size, sizeof(DEV_BROADCAST_HDR)));
    std::memcpy(record.data(), data, size);
    DWORD declared = 0;
    std::memcpy(&declared, record.data(), sizeof declared);
    declared = std::min<DWORD>(declared, static_cast<DWORD>(record.size()));
    std::memcpy(record.data(), &declared, sizeof declared);
    const WPARAM event = (choice & 2) ? DBT_DEVICEREMOVECOMPLETE : DBT_DEVICEARRIVAL;
    orvapiM::IsRadioInterfaceRemoval(event, reinterpret_cast<LPARAM>(record.data()));
  } else {
    std::u16string value(size / sizeof(char16_t), u'\0');
    std::memcpy(value.data(), data, value.size() * sizeof(char16_t));
    WString library;
    UINT id = 0;
    orvapiM::SplitIndirectString(value, &library, &id);
  }
  return 0;
}
