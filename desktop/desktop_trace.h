// The debug prints of the icon and shell-item code: the icon lookup's lines go to the
// debugger; the shell items' lines go to the trace callback their caller passes.
#pragma once

#include "platform/base/win_types.h"

// Receives one line of the shell-item code (at most 1023 characters and a NUL).
using ZelMyCompTrace = void (*)(LPCSTR line);

inline constexpr size_t kIconTraceChars = 998;
inline constexpr size_t kShellItemTraceChars = 1023;

// The formatted text cut to 998 characters, "\n" appended, to the debugger.
void ods(LPCSTR format, ...);
// The formatted text cut to 1023 characters, to trace when it is set (nothing otherwise).
void ods(ZelMyCompTrace trace, LPCSTR format, ...);
