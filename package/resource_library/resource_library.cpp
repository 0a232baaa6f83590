// Registering the resource library stand-in in the module table, full or empty.
#include "package/resource_library/resource_library.h"

#include "package/resource_library/resource_parts.h"
#include "platform/module/module_registry.h"

namespace zel::package {

namespace {

// Built once: the images and templates do not change.
const module::Resources& FullResources() {
  static const auto* resources = [] {
    auto* r = new module::Resources;
    r->strings = ResourceLibraryStrings();
    AddIconResources(*r);
    AddDialogResources(*r);
    return r;
  }();
  return *resources;
}

}  // namespace

void RegisterResourceLibrary(ResourceLibraryContents contents) {
  module::RegisterModule(ZEL_RESOURCE_LIBRARY_NAME, {},
                         contents == ResourceLibraryContents::Full ? FullResources() : module::Resources{});
}

void UnregisterResourceLibrary() { module::UnregisterModule(ZEL_RESOURCE_LIBRARY_NAME); }

}  // namespace zel::package
