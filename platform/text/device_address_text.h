// Device addresses written as text, read back into their six bytes (most significant first):
// the one parser behind the configuration store, the common utilities and the package's programs.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/base/win_types.h"

namespace zel::text {

inline constexpr size_t kDeviceAddressBytes = 6;

enum class DeviceAddressForm {
  Colons,       // "00:1a:7d:da:71:13", as key names and switches write it
  PlainDigits,  // "001a7dda7113", as policies and the device program's switch write it
};

// True when text is exactly one address of the form, hex digits of either case, nothing
// before or after it; out is written only then.
bool ParseDeviceAddress(std::u16string_view text, DeviceAddressForm form, BYTE* out);
bool ParseDeviceAddress(std::string_view text, DeviceAddressForm form, BYTE* out);

}  // namespace zel::text
