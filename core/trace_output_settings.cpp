// Reads the user's trace level and log file name once; later callers see the same answer.
#include "core/trace_output_settings.h"

#include <atomic>
#include <mutex>

#include "config/settings_values.h"
#include "core/trace_event_bridge.h"
#include "platform/registry/registry.h"

namespace zel::core {
namespace {

constexpr LONG kLevelUnread = -1;
constexpr LONG kLevelOff = 0;
constexpr LONG kLevelOn = 1;

std::atomic<LONG> g_lTraceLevel{kLevelUnread};
// Written once under g_readLock before the level is published; read-only afterwards.
WCHAR g_szLogFileName[ZEL_TRACE_LOG_FILE_CHARS] = {};
std::mutex g_readLock;

LONG ReadTraceLevelAndLogFile() {
  constexpr REGSAM kAccess = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, ZEL_TRACE_DEBUG_KEY, 0, kAccess, &hKey) != ERROR_SUCCESS) return kLevelOff;
  LONG level = kLevelOff;
  DWORD value = 0;
  // "app_trace_level" wins whenever it is present, also when it is 0.
  if (ReadDebugDword(hKey, u"app_trace_level", value) || ReadDebugDword(hKey, u"trace_level", value))
    level = value != 0 ? kLevelOn : kLevelOff;
  zel::config::GetWideText(hKey, u"LogFileName", g_szLogFileName);
  RegCloseKey(hKey);
  return level;
}

}  // namespace

bool IsTraceOutputOn() {
  LONG level = g_lTraceLevel.load(std::memory_order_acquire);
  if (level == kLevelUnread) {
    std::lock_guard<std::mutex> g(g_readLock);
    level = g_lTraceLevel.load(std::memory_order_relaxed);
    if (level == kLevelUnread) {
      level = ReadTraceLevelAndLogFile();
      g_lTraceLevel.store(level, std::memory_order_release);
    }
  }
  return level == kLevelOn;
}

const WCHAR* TraceLogFileName() { return g_szLogFileName; }

void ResetTraceOutputSettingsForTest() {
  std::lock_guard<std::mutex> g(g_readLock);
  g_szLogFileName[0] = u'\0';
  g_lTraceLevel.store(kLevelUnread, std::memory_order_release);
}

}  // namespace zel::core
