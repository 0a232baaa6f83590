// The device manager library's recorded property-sheet calls.
#include "package/device_manager/device_manager_library.h"

#include <mutex>

#include "platform/module/module_registry.h"

namespace zel::package {
namespace {

// Records each call to the registered export in one process-wide list, which registration empties
// and DevicePropertiesCalls returns. The mutex guards every access to it.
struct Log {
  std::mutex lock;
  std::vector<DevicePropertiesCall> calls;
};

Log& TheLog() {
  static Log log;
  return log;
}

void DeviceProperties_RunDLLW(HWND owner, HINSTANCE, LPCWSTR command, int show) {
  Log& log = TheLog();
  std::lock_guard<std::mutex> hold(log.lock);
  // The command text is copied, and a null command is stored as an empty string, so the two look
  // alike in the log.
  log.calls.push_back({owner, command != nullptr ? command : u"", show});
}

}  // namespace

void RegisterDeviceManagerLibrary() {
  {
    // The inner scope releases the lock before the module is registered.
    Log& log = TheLog();
    std::lock_guard<std::mutex> hold(log.lock);
    log.calls.clear();
  }
  module::RegisterModule(DEVICE_MANAGER_LIBRARY,
                         {{"DeviceProperties_RunDLLW", module::AsFarProc(&DeviceProperties_RunDLLW)}});
}

std::vector<DevicePropertiesCall> DevicePropertiesCalls() {
  Log& log = TheLog();
  std::lock_guard<std::mutex> hold(log.lock);
  return log.calls;
}

}  // namespace zel::package
