// The messages a live task dialog takes while it is shown (TaskDialogIndirect with a progress
// bar and a callback, see task_dialog.h), and its element ids.
#pragma once

#include "platform/window/messages.h"

inline constexpr UINT TDM_NAVIGATE_PAGE = WM_USER + 101;
inline constexpr UINT TDM_CLICK_BUTTON = WM_USER + 102;             // wParam: button id
inline constexpr UINT TDM_SET_MARQUEE_PROGRESS_BAR = WM_USER + 103;  // wParam: marquee on
inline constexpr UINT TDM_SET_PROGRESS_BAR_STATE = WM_USER + 104;
inline constexpr UINT TDM_SET_PROGRESS_BAR_RANGE = WM_USER + 105;    // lParam: MAKELPARAM(min, max)
inline constexpr UINT TDM_SET_PROGRESS_BAR_POS = WM_USER + 106;      // wParam: position
inline constexpr UINT TDM_SET_PROGRESS_BAR_MARQUEE = WM_USER + 107;  // wParam: running, lParam: speed
inline constexpr UINT TDM_SET_ELEMENT_TEXT = WM_USER + 108;          // wParam: element, lParam: text
inline constexpr UINT TDM_ENABLE_BUTTON = WM_USER + 111;             // wParam: button id, lParam: enable
inline constexpr UINT TDM_UPDATE_ELEMENT_TEXT = WM_USER + 114;       // wParam: element, lParam: text

inline constexpr WPARAM TDE_CONTENT = 0;
inline constexpr WPARAM TDE_EXPANDED_INFORMATION = 1;
inline constexpr WPARAM TDE_FOOTER = 2;
inline constexpr WPARAM TDE_MAIN_INSTRUCTION = 3;

// The class of a live task dialog's button windows (children of the dialog, one per button,
// the window id being the button id); WM_SETTEXT on one changes the button's text.
inline constexpr WCHAR kTaskDialogButtonClass[] = u"Button";
