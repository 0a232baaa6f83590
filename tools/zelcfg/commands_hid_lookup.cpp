// "hid" and "hid ADDR": whether a Bluetooth HID device (keyboard, mouse, ...), or the one
// with that address, is installed on the computer.
#include "desktop/hid_device_lookup.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_argument.h"
#include "tools/zelcfg/device_text.h"

namespace zelcfg {

int RunHidLookup(CommandContext& context) {
  BYTE address[6] = {};
  const bool any = context.args.empty();
  if (!any && !ParseDeviceBytes(context.args[0], address)) return RefuseDeviceAddress(context, context.args[0]);
  context.out << "HID device installed: " << YesNo(QueryDeviceRecordValue(any ? nullptr : address) != FALSE) << "\n";
  return kExitOk;
}

}  // namespace zelcfg
