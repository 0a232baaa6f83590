// The PIM layer's messages: sent through LogMsg (type 0) when goep_trace_level reaches the
// level a message is given; OSIF_InitLogging takes the level from the registry.
#pragma once

#include <atomic>

#include "platform/base/win_types.h"

inline constexpr BYTE OSIF_TRACE_LEVEL_DEFAULT = 9;
// Levels the layer's messages are given.
inline constexpr BYTE OSIF_LOG_ERROR = 1;
inline constexpr BYTE OSIF_LOG_WARNING = 4;

extern std::atomic<BYTE> goep_trace_level;

// printf-style narrow format, as LogMsg takes it.
void OSIF_Log(BYTE level, const char* format, ...);

// Sets goep_trace_level from the low byte of the DWORD "OPP" of HKCU
// "SOFTWARE\Veltrix\VELTRIX Pravik\Protocol Trace Level 1"; unchanged when absent.
void OSIF_InitLogging();
