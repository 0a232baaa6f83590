// The package's installer library "YAXO_INS.dll" as the service requests use it: whether a
// driver (by its id, "{class}\NAME") is installed, from the list given at registration.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::package {

inline constexpr WCHAR INSTALLER_LIBRARY[] = u"YAXO_INS.dll";

// Registers it under its bare name (again after a reset of the module table).
void RegisterInstallerLibrary(std::vector<std::string> installedDrivers);

}  // namespace zel::package
