// The operating system's own modules that every process has loaded from the start
// (kernel32.dll), with the exports the system looks up by name at run time.
#pragma once

#include <string>
#include <vector>

#include "platform/module/module_registry.h"

namespace zel::module::detail {

struct SystemModule {
  std::u16string path;  // as GetModuleFileNameW reports it
  Exports exports;
};

std::vector<SystemModule> SystemModules();

}  // namespace zel::module::detail
