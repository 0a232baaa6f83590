// The tool's reads of the simulated world, turned into its own views.
#include "tools/zelcfg/world_access.h"

#include <cstring>

#include "config/device_address.h"
#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/bluetooth/radio_support_library.h"
#include "platform/shell/shell_folder.h"
#include "platform/text/code_page.h"
#include "platform/text/utf.h"
#include "sim/default_scenario.h"
#include "sim/scenario_loader.h"
#include "sim/world.h"
#include "stack/ms_device_info.h"
#include "stack/ms_devices.h"
#include "stack/ms_stack.h"

namespace zelcfg {
namespace {
// The adapter hands low-energy names over in the ANSI code page and classic ones in UTF-8.
int CollectDevice(void* userData, BD_ADDR bda, DEV_CLASS dc, BD_NAME name) {
  DeviceView view;
  view.address = zel::text::Utf16ToUtf8(zel::config::FormatDeviceAddress(bda));
  // The first byte is the most significant: 5A 02 0C becomes 0x5a020c, the layout MajorClassName
  // expects.
  view.classOfDevice = std::uint32_t{dc[0]} << 16 | std::uint32_t{dc[1]} << 8 | dc[2];
  // Settled first, because both the name's encoding and the connection query depend on it.
  view.lowEnergy = MsIsLeDevice(bda) != 0;
  // The length is bounded, so a name that fills the whole field without a NUL is not read past its
  // end.
  const std::string text(reinterpret_cast<const char*>(name), strnlen(reinterpret_cast<const char*>(name), BD_NAME_LEN));
  view.name = view.lowEnergy ? zel::text::Utf16ToUtf8(zel::text::AnsiToWide(text)) : text;
  // The ACL query is made for classic devices only; a low-energy one is always listed as not
  // connected.
  view.connected = !view.lowEnergy && MS_IsAclConnectionUp(bda) != 0;
  // The pointer must be the vector that ListDevices passes in, as the cast cannot check it.
  static_cast<std::vector<DeviceView>*>(userData)->push_back(std::move(view));
  return 1;
}
}  // namespace

bool PrepareWorld(const std::optional<std::string>& scenarioPath, std::string* error) {
  // The file is loaded over the built-in scenario, and before the reset, so a file that fails to
  // load leaves the current world as it was.
  sim::Scenario scenario = sim::DefaultScenario();
  if (scenarioPath) {
    const sim::LoadResult loaded = sim::LoadScenarioFile(*scenarioPath, &scenario);
    if (!loaded.ok) {
      *error = *scenarioPath + ": " + loaded.error;
      return false;
    }
  }
  // From here the old world is gone; if the new one is refused, the function returns before the
  // platform is installed.
  sim::ResetWorld();
  if (!sim::TheWorld().Load(std::move(scenario))) {
    *error = scenarioPath.value_or("built-in scenario") + ": the world refused it";
    return false;
  }
  // A new machine: its platform, and the stack adapter loading against it on first use.
  zel::bluetooth::InstallBluetoothPlatform();
  zel::bluetooth::InstallRadioSupportLibrary();
  zel::shell::RegisterShellModule();
  // Comes last, so that the adapter finds the new world and the platform pieces installed above.
  zel::stack::ReloadMsStack();
  return true;
}

std::vector<DeviceView> ListDevices() {
  std::vector<DeviceView> views;
  // The callback fills a local vector through its address, so the entries must arrive before this
  // call returns.
  MSEnumAuthenticatedDevices(&CollectDevice, &views);
  return views;
}

std::optional<RadioView> ReadRadio() {
  const std::optional<sim::LocalRadio> r = sim::TheWorld().Radio();
  if (!r) return std::nullopt;
  // The values are matched by position, so their order has to follow the fields of RadioView.
  return RadioView{sim::FormatAddress(r->address), r->name, r->classOfDevice, r->manufacturer,
                   r->hciVersion, r->hciRevision, r->lmpVersion, r->lmpSubversion,
                   r->poweredOn, r->discoverable, r->connectable};
}

}  // namespace zelcfg
