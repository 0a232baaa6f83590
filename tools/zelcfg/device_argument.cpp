// The device address argument of zelcfg's commands and its refusal.
#include "tools/zelcfg/device_argument.h"

#include <string>

#include "platform/text/device_address_text.h"

namespace zelcfg {

bool ParseDeviceBytes(std::string_view text, BYTE* bda) {
  return zel::text::ParseDeviceAddress(text, zel::text::DeviceAddressForm::Colons, bda);
}

int RefuseDeviceAddress(CommandContext& context, std::string_view text) {
  return Fail(context, kExitUsage, "'" + std::string(text) + "' is not a device address (like 00:1a:7d:da:71:13)");
}

}  // namespace zelcfg
