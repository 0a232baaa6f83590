// Opening the configuration object for a command, and waiting for its callbacks.
#include "tools/zelcfg/config_session.h"

#include "package/resource_library/resource_library.h"
#include "platform/kernel/clock.h"
#include "platform/window/injection.h"
#include "tools/zelcfg/device_argument.h"

namespace zelcfg {

constexpr unsigned kPumpSliceMs = 20;

std::unique_ptr<orvapiM::ZELConfig> OpenConfig(CommandContext& context, const std::string& address, int* exitCode) {
  orvapiM::BDAddress bda = 0;
  if (!ParseBDAddress(address, &bda)) {
    *exitCode = RefuseDeviceAddress(context, address);
    return nullptr;
  }
  zel::package::RegisterResourceLibrary();
  auto config = std::make_unique<orvapiM::ZELConfig>(bda);
  const orvapiM::ZEL_CONFIG_RETCODE result = config->Initialize();
  // Without a device record (10) the object still reaches the stack: only its settings fail.
  if (result != orvapiM::CONFIG_SUCCESS && result != orvapiM::HEADSET_CONFIG_ERRORREADINGCONFIG) {
    *exitCode = Fail(context, kExitFailure, "cannot use " + address + ": " + RetcodeText(result));
    return nullptr;
  }
  config->SetCallbacks(nullptr, orvapiM::UserData(), nullptr, orvapiM::UserData());
  return config;
}

bool PumpUntil(const std::function<bool()>& done, unsigned timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (!done()) {
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return done();
    zel::window::PumpMessages(static_cast<DWORD>(end - now < kPumpSliceMs ? end - now : kPumpSliceMs));
  }
  return true;
}

bool ParseOnOff(const std::string& text, bool* on) {
  if (text != "on" && text != "off") return false;
  *on = text == "on";
  return true;
}

}  // namespace zelcfg
