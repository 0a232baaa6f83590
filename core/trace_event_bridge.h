// The event-trace bridge: forwards trace lines to the package's event-trace library while the
// machine's "LoggingEnabled" Debug value says so, loading the library on first need.
#pragma once

#include <atomic>

#include "package/event_trace/event_trace_library.h"
#include "platform/base/win_types.h"
#include "platform/registry/registry.h"

// Level and subsystem every trace line is forwarded with.
inline constexpr int ZEL_EVENT_TRACE_LEVEL = 5;
inline constexpr int ZEL_EVENT_TRACE_SUBSYSTEM = 0x1000000;

// HKEY_LOCAL_MACHINE key of the bridge switch, and the switch.
inline constexpr WCHAR ZEL_TRACE_DEBUG_KEY[] = u"Software\\Veltrix\\BTConfig\\Debug";
inline constexpr WCHAR ZEL_LOGGING_ENABLED_VALUE[] = u"LoggingEnabled";

// Reads the bridge switch once; run by the first trace call of the process.
void InitWppTracing();
// TRUE when forwarding is enabled (even while no export is known), else FALSE.
BOOL LogEventTraceMsg(int iLevel, int iSubsystem, LPCSTR buf);
// The same for a wide line, converted to the ANSI code page (at most 999 bytes).
BOOL LogEventTraceMsgW(int iLevel, int iSubsystem, LPCWSTR buf);

// Bridge state, shared by every tracing thread and the registry monitor.
extern std::atomic<HMODULE> g_hZelWppEventTraceLib;
extern std::atomic<PFN_ZelEventTraceWpp_LogEvent> g_fpZelWppEventTraceFunc;
// Set once loading the library or finding its export failed; never cleared in a process.
extern std::atomic<BOOL> g_fWppTracingLibNotFound;
// "LoggingEnabled" as last applied; lines are forwarded only while it is nonzero.
extern std::atomic<DWORD> g_dwWppTracingEnabled;

// Its destruction at unload frees the library.
class CWppLogMsg {
 public:
  CWppLogMsg() = default;
  ~CWppLogMsg();
  CWppLogMsg(const CWppLogMsg&) = delete;
  CWppLogMsg& operator=(const CWppLogMsg&) = delete;
};
extern CWppLogMsg g_WppLogMsg;

namespace zel::core {

// A value of an open Debug key; false (dwValue untouched) when it is missing or not a 4-byte
// REG_DWORD.
bool ReadDebugDword(HKEY hDebugKey, LPCWSTR szName, DWORD& dwValue);
// Applies a value read: 1 loads the library unless it is loaded. False when that load failed;
// the switch is then 0. Otherwise the switch becomes the value.
bool ApplyLoggingEnabled(DWORD dwValue);
// Frees the library and forgets the export.
void FreeEventTraceLibrary();
// Test support: frees the library and clears the latch and the switch.
void ResetEventTraceBridgeForTest();

}  // namespace zel::core
