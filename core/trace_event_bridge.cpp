// The event-trace bridge: the library's loading (once per process, latched on failure), the
// "LoggingEnabled" switch and the forwarding of lines.
#include "core/trace_event_bridge.h"

#include <mutex>
#include <string>

#include "core/trace.h"
#include "platform/module/module.h"
#include "platform/text/code_page.h"

// Lets a trace line through on three atomics read without a lock: the latch, the switch and the
// export pointer. The switch is 0 until a registry value has been applied, so lines sent before
// InitWppTracing are refused. Applying the value 1 is what loads the library; loading and freeing
// take turns under one mutex, and the export pointer is published before the module handle.
std::atomic<HMODULE> g_hZelWppEventTraceLib{nullptr};
std::atomic<PFN_ZelEventTraceWpp_LogEvent> g_fpZelWppEventTraceFunc{nullptr};
std::atomic<BOOL> g_fWppTracingLibNotFound{FALSE};
std::atomic<DWORD> g_dwWppTracingEnabled{0};
CWppLogMsg g_WppLogMsg;

namespace {

// Serialises loading and freeing between the first trace call and the registry monitor.
std::mutex& LibraryLock() {
  static auto* lock = new std::mutex;  // usable from g_WppLogMsg's destructor
  return *lock;
}

bool LoadEventTraceLibrary() {
  std::lock_guard<std::mutex> g(LibraryLock());
  // Both results are tested under the lock, so the second of two threads arriving together finds
  // the handle or the latch left by the first and does not load again.
  if (g_hZelWppEventTraceLib.load()) return true;
  if (g_fWppTracingLibNotFound.load()) return false;
  HMODULE hLib = LoadLibraryW(ZEL_EVENT_TRACE_LIBRARY_NAME);
  if (!hLib) {
    g_fWppTracingLibNotFound = TRUE;
    return false;
  }
  auto fp = reinterpret_cast<PFN_ZelEventTraceWpp_LogEvent>(GetProcAddress(hLib, ZEL_EVENT_TRACE_EXPORT_NAME));
  if (!fp) {
    FreeLibrary(hLib);
    g_fWppTracingLibNotFound = TRUE;
    return false;
  }
  g_fpZelWppEventTraceFunc = fp;
  g_hZelWppEventTraceLib = hLib;
  return true;
}

}  // namespace

namespace zel::core {

bool ReadDebugDword(HKEY hDebugKey, LPCWSTR szName, DWORD& dwValue) {
  DWORD type = REG_NONE;
  DWORD value = 0;
  DWORD cb = sizeof value;
  if (RegQueryValueExW(hDebugKey, szName, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &cb) != ERROR_SUCCESS ||
      type != REG_DWORD || cb != sizeof value)
    return false;
  dwValue = value;
  return true;
}

bool ApplyLoggingEnabled(DWORD dwValue) {
  // With 2, for example, nothing is loaded but the switch becomes 2; 0 stops forwarding and leaves
  // a loaded library in place.
  if (dwValue == 1 && !LoadEventTraceLibrary()) {
    g_dwWppTracingEnabled = 0;
    return false;
  }
  g_dwWppTracingEnabled = dwValue;
  return true;
}

void FreeEventTraceLibrary() {
  std::lock_guard<std::mutex> g(LibraryLock());
  g_fpZelWppEventTraceFunc = nullptr;
  // The exchange empties the slot as it reads it, so a repeated call finds null and frees nothing.
  if (HMODULE hLib = g_hZelWppEventTraceLib.exchange(nullptr)) FreeLibrary(hLib);
}

void ResetEventTraceBridgeForTest() {
  FreeEventTraceLibrary();
  g_fWppTracingLibNotFound = FALSE;
  g_dwWppTracingEnabled = 0;
}

}  // namespace zel::core

CWppLogMsg::~CWppLogMsg() { zel::core::FreeEventTraceLibrary(); }

void InitWppTracing() {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ZEL_TRACE_DEBUG_KEY, 0, KEY_QUERY_VALUE | KEY_NOTIFY, &hKey) != ERROR_SUCCESS)
    return;
  DWORD value = 0;
  // The result can be ignored: a missing value leaves 0, which is applied as off.
  zel::core::ReadDebugDword(hKey, ZEL_LOGGING_ENABLED_VALUE, value);
  zel::core::ApplyLoggingEnabled(value);
  RegCloseKey(hKey);
}

BOOL LogEventTraceMsg(int iLevel, int iSubsystem, LPCSTR buf) {
  if (g_fWppTracingLibNotFound.load() || g_dwWppTracingEnabled.load() == 0) return FALSE;
  if (auto fp = g_fpZelWppEventTraceFunc.load()) fp(iLevel, iSubsystem, buf ? buf : "");
  return TRUE;
}

BOOL LogEventTraceMsgW(int iLevel, int iSubsystem, LPCWSTR buf) {
  std::string line = buf ? zel::text::WideToAnsi(buf) : std::string();
  // One byte is kept back for the terminator.
  if (line.size() >= ZEL_TRACE_LINE_BYTES) line.resize(ZEL_TRACE_LINE_BYTES - 1);
  return LogEventTraceMsg(iLevel, iSubsystem, line.c_str());
}
