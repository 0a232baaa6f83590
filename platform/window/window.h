// Window classes and windows: hidden, top-level and message-only windows with their
// procedures, per-window data and text, and lookup by class and title.
#pragma once

#include "platform/base/win_types.h"
#include "platform/window/messages.h"

using ATOM = WORD;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
using HCURSOR = HICON;
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<intptr_t>(-3));
inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<intptr_t>(0xFFFF));

inline LPCWSTR MAKEINTATOM(ATOM atom) { return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)); }

struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;

// Classes are process-wide by name (case-insensitive). Registering a name again fails with
// ERROR_CLASS_ALREADY_EXISTS, which callers treat as success.
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
ATOM RegisterClassW(const WNDCLASSW* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);  // a name or MAKEINTATOM
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc);

// The window belongs to the calling thread. parent: null (top-level), HWND_MESSAGE
// (message-only: no broadcasts, not found by FindWindow) or a window (a child).
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);  // only from the owner thread (ERROR_ACCESS_DENIED otherwise)
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

// Negative indexes are the GWL/GWLP fields; 0 and up address the class's cbWndExtra bytes.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);  // answers the old value

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);  // sends WM_SETTEXT
// Copies the stored title (at most count - 1 units, NUL-terminated); answers its length.
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int count);
int GetWindowTextLengthW(HWND hwnd);

// Top-level windows only, newest first; a null class or title matches any, both compare
// case-insensitively. FindWindowExW with HWND_MESSAGE searches the message-only windows.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName);

// The thread's windows that are not children (message-only ones too), oldest first, until
// the callback answers FALSE.
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC callback, LPARAM lParam);
// Every thread's top-level windows (not message-only ones), newest first, until the callback
// answers FALSE (then FALSE).
BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam);
// The window's class name, at most count - 1 units and NUL-terminated; answers its length,
// or 0 with ERROR_INVALID_WINDOW_HANDLE.
int GetClassNameW(HWND hwnd, LPWSTR buffer, int count);

// There is no screen: the foreground window is whichever was last set, and it takes the
// focus of its thread.
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetFocus();
HWND SetFocus(HWND hwnd);
