// Stand-in of the package's event-trace library "ZelEventTraceWPP.dll": one export that takes
// a trace line with a level and a subsystem. This stand-in records every call for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"

inline constexpr WCHAR ZEL_EVENT_TRACE_LIBRARY_NAME[] = u"ZelEventTraceWPP.dll";
inline constexpr char ZEL_EVENT_TRACE_EXPORT_NAME[] = "ZelEventTraceWpp_LogEvent";

// The export's shape; callers do not use its result.
using PFN_ZelEventTraceWpp_LogEvent = DWORD (*)(int iLevel, int iSubsystem, const char* buf);

namespace zel::package {

// Makes the library loadable by name through the module table. Idempotent. Static registrars
// in a static library are dropped by the linker, so the host (the library's start-up, a tool,
// a test) calls this itself.
void RegisterEventTraceLibrary();
// Takes it out of the module table again, so that loading it fails as on a machine without it.
void UnregisterEventTraceLibrary();

struct EventTraceCall {
  int iLevel;
  int iSubsystem;
  std::string text;
};
// What the export has received, oldest first, and clearing that record.
std::vector<EventTraceCall> EventTraceCalls();
void ClearEventTraceCalls();

}  // namespace zel::package
