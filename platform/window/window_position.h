// SetWindowPos as far as a screenless desktop has it: the z-order band (topmost or not) and
// whether the window is shown; positions and sizes are not kept.
#pragma once

#include "platform/base/win_types.h"
#include "platform/window/window.h"

inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<intptr_t>(1));
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-2));

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;

// HWND_TOPMOST / HWND_NOTOPMOST set or clear WS_EX_TOPMOST (unless SWP_NOZORDER); SWP_SHOWWINDOW
// and SWP_HIDEWINDOW set or clear WS_VISIBLE. FALSE with ERROR_INVALID_WINDOW_HANDLE.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL IsWindowVisible(HWND hwnd);
// The desktop as an owner: a fixed handle no window of this layer ever has (IsWindow is FALSE).
HWND GetDesktopWindow();
