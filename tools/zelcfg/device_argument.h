// A device address given on zelcfg's command line, and the one line and exit code every command
// gives when the text is no address.
#pragma once

#include <string_view>

#include "platform/base/win_types.h"
#include "tools/zelcfg/command_table.h"

namespace zelcfg {

// text as "xx:xx:xx:xx:xx:xx" (hex digits of either case) into its six bytes, most significant
// first, as the configuration store keys the device.
bool ParseDeviceBytes(std::string_view text, BYTE* bda);

// Writes "'<text>' is not a device address (like 00:1a:7d:da:71:13)" and returns kExitUsage.
int RefuseDeviceAddress(CommandContext& context, std::string_view text);

}  // namespace zelcfg
