// Stand-ins of the package's video capture filter "ZelVdpCapFilter.Dll" (its registration
// entry points create and delete its class key, HKCR CLSID\{0278911D-...}) and of the system's
// "regsvr32.exe", which only records the command lines it was started with.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"

inline constexpr WCHAR ZEL_VDP_FILTER_LIBRARY_NAME[] = u"ZelVdpCapFilter.Dll";
inline constexpr WCHAR ZEL_REGSVR32_PROGRAM_NAME[] = u"regsvr32.exe";

namespace zel::package {

// Both into the module and program tables (hosts call this).
void RegisterVdpFilterLibrary();
std::vector<std::u16string> Regsvr32CommandLines();
void ClearRegsvr32CommandLines();

}  // namespace zel::package
