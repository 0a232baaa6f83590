// Level gate of the PIM layer's messages, and the registry switch that sets the level.
#include "pim/osif_log.h"

#include <cstdarg>

#include "core/udp_log.h"
#include "platform/registry/registry.h"

// Passes messages of the PIM layer to the common log when their level does not exceed a shared
// threshold. OSIF_InitLogging can replace the threshold from the registry; without a usable value
// there, the current one stays.
std::atomic<BYTE> goep_trace_level{OSIF_TRACE_LEVEL_DEFAULT};

void OSIF_Log(BYTE level, const char* format, ...) {
  if (goep_trace_level.load(std::memory_order_relaxed) < level) return;
  va_list args;
  va_start(args, format);
  VLogMsg(0, format, args);
  va_end(args);
}

void OSIF_InitLogging() {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Veltrix\\VELTRIX Pravik\\Protocol Trace Level 1", 0, KEY_READ,
                    &hKey) != ERROR_SUCCESS)
    return;
  DWORD level = 0;
  DWORD type = REG_NONE;
  DWORD size = sizeof(level);
  // Only a full DWORD is accepted, and its low byte counts: 0x102 sets level 2.
  if (RegQueryValueExW(hKey, u"OPP", nullptr, &type, reinterpret_cast<BYTE*>(&level), &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof(level))
    goep_trace_level.store(static_cast<BYTE>(level & 0xFF), std::memory_order_relaxed);
  RegCloseKey(hKey);
}
