// The installer library's driver question.
#include "package/installer_library/installer_library.h"

#include <mutex>

#include "platform/module/module_registry.h"

namespace zel::package {
namespace {

struct Drivers {
  std::mutex lock;
  std::vector<std::string> installed;
};

Drivers& TheDrivers() {
  static Drivers drivers;
  return drivers;
}

BOOL YAXO_IsDeviceInstalled(LPCSTR driverId) {
  if (driverId == nullptr) return FALSE;
  Drivers& d = TheDrivers();
  std::lock_guard<std::mutex> hold(d.lock);
  for (const std::string& installed : d.installed)
    if (installed == driverId) return TRUE;
  return FALSE;
}

}  // namespace

void RegisterInstallerLibrary(std::vector<std::string> installedDrivers) {
  {
    Drivers& d = TheDrivers();
    std::lock_guard<std::mutex> hold(d.lock);
    d.installed = std::move(installedDrivers);
  }
  module::RegisterModule(INSTALLER_LIBRARY, {{"YAXO_IsDeviceInstalled", module::AsFarProc(&YAXO_IsDeviceInstalled)}});
}

}  // namespace zel::package
