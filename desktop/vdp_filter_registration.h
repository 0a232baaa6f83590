// Registering the package's video capture filter ("ZelVdpCapFilter.Dll"): its own entry
// points, then the 32-bit registration program.
#pragma once

#include "desktop/desktop_trace.h"

inline constexpr size_t kRegFilterCommandChars = 520;

bool IsVdpFilterRegistered();
// Registering does nothing when the filter is registered already.
void RegisterVdpFilter(BOOL bRegister, ZelMyCompTrace trace);
// Starts "<windows>\syswow64\regsvr32.exe" -s [-u ]"<install>syswow64\ZelVdpCapFilter.Dll"
// without waiting; false (nothing started) when a folder is missing, holds a quote, or the line
// would pass 520 characters.
bool RegFilter32(BOOL bRegister, ZelMyCompTrace trace);
