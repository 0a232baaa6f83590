// Internal to the resource library stand-in: the parts that fill its resource directory.
#pragma once

#include "platform/module/module_registry.h"

namespace zel::package {

void AddIconResources(module::Resources& resources);
void AddDialogResources(module::Resources& resources);

}  // namespace zel::package
