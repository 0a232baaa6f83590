// Stand-in of the package's resource library "zelres.dll": the texts, icons and dialog
// templates the system reads by number. It is a module in the module table with resources and
// no exports, in one of two forms: full, or empty (every lookup fails, as with a library that
// lacks the resources, so callers take their fallback paths).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

inline constexpr WCHAR ZEL_RESOURCE_LIBRARY_NAME[] = u"zelres.dll";

namespace zel::package {

enum class ResourceLibraryContents { Full, Empty };

// Makes the library loadable by name, replacing an earlier registration. The host (the
// library's start-up, a tool, a test) calls this itself.
void RegisterResourceLibrary(ResourceLibraryContents contents = ResourceLibraryContents::Full);
// Takes it out of the module table, as on a machine without the file.
void UnregisterResourceLibrary();

// What the full library holds.
const std::map<UINT, std::u16string>& ResourceLibraryStrings();
std::vector<UINT> ResourceLibraryIconIds();
std::vector<UINT> ResourceLibraryDialogIds();

}  // namespace zel::package
