// kernel32's run-time-resolved exports point at the platform layer's own implementations.
#include "platform/module/system_modules.h"

#include "platform/system/system_info.h"

namespace zel::module::detail {

std::vector<SystemModule> SystemModules() {
  return {{u"C:\\Windows\\System32\\kernel32.dll",
           {{"IsWow64Process", AsFarProc(&IsWow64Process)},
            {"GetVersionExW", AsFarProc(&GetVersionExW)},
            {"GetUserGeoID", AsFarProc(&GetUserGeoID)},
            {"GetGeoInfoA", AsFarProc(&GetGeoInfoA)}}}};
}

}  // namespace zel::module::detail
