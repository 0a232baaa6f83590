// TaskDialogIndirect: a task dialog model shown by the current presenter, with its buttons,
// radio buttons, verification check box and notification callback.
#pragma once

#include "platform/base/win_types.h"
#include "platform/module/resource_id.h"
#include "platform/ui/dialog_ids.h"

using PCWSTR = const WCHAR*;
using TASKDIALOG_FLAGS = int;
using TASKDIALOG_COMMON_BUTTON_FLAGS = int;

inline constexpr TASKDIALOG_FLAGS TDF_ENABLE_HYPERLINKS = 0x0001;
inline constexpr TASKDIALOG_FLAGS TDF_USE_HICON_MAIN = 0x0002;
inline constexpr TASKDIALOG_FLAGS TDF_USE_HICON_FOOTER = 0x0004;
inline constexpr TASKDIALOG_FLAGS TDF_ALLOW_DIALOG_CANCELLATION = 0x0008;
inline constexpr TASKDIALOG_FLAGS TDF_USE_COMMAND_LINKS = 0x0010;
inline constexpr TASKDIALOG_FLAGS TDF_USE_COMMAND_LINKS_NO_ICON = 0x0020;
inline constexpr TASKDIALOG_FLAGS TDF_EXPAND_FOOTER_AREA = 0x0040;
inline constexpr TASKDIALOG_FLAGS TDF_EXPANDED_BY_DEFAULT = 0x0080;
inline constexpr TASKDIALOG_FLAGS TDF_VERIFICATION_FLAG_CHECKED = 0x0100;
inline constexpr TASKDIALOG_FLAGS TDF_SHOW_PROGRESS_BAR = 0x0200;
inline constexpr TASKDIALOG_FLAGS TDF_SHOW_MARQUEE_PROGRESS_BAR = 0x0400;
inline constexpr TASKDIALOG_FLAGS TDF_CALLBACK_TIMER = 0x0800;
inline constexpr TASKDIALOG_FLAGS TDF_POSITION_RELATIVE_TO_WINDOW = 0x1000;
inline constexpr TASKDIALOG_FLAGS TDF_RTL_LAYOUT = 0x2000;
inline constexpr TASKDIALOG_FLAGS TDF_NO_DEFAULT_RADIO_BUTTON = 0x4000;
inline constexpr TASKDIALOG_FLAGS TDF_CAN_BE_MINIMIZED = 0x8000;

inline constexpr TASKDIALOG_COMMON_BUTTON_FLAGS TDCBF_OK_BUTTON = 0x0001;
inline constexpr TASKDIALOG_COMMON_BUTTON_FLAGS TDCBF_YES_BUTTON = 0x0002;
inline constexpr TASKDIALOG_COMMON_BUTTON_FLAGS TDCBF_NO_BUTTON = 0x0004;
inline constexpr TASKDIALOG_COMMON_BUTTON_FLAGS TDCBF_CANCEL_BUTTON = 0x0008;
inline constexpr TASKDIALOG_COMMON_BUTTON_FLAGS TDCBF_RETRY_BUTTON = 0x0010;
inline constexpr TASKDIALOG_COMMON_BUTTON_FLAGS TDCBF_CLOSE_BUTTON = 0x0020;

inline constexpr UINT TDN_CREATED = 0;
inline constexpr UINT TDN_NAVIGATED = 1;
inline constexpr UINT TDN_BUTTON_CLICKED = 2;
inline constexpr UINT TDN_HYPERLINK_CLICKED = 3;
inline constexpr UINT TDN_TIMER = 4;
inline constexpr UINT TDN_DESTROYED = 5;
inline constexpr UINT TDN_RADIO_BUTTON_CLICKED = 6;
inline constexpr UINT TDN_DIALOG_CONSTRUCTED = 7;
inline constexpr UINT TDN_VERIFICATION_CLICKED = 8;
inline constexpr UINT TDN_HELP = 9;
inline constexpr UINT TDN_EXPANDO_BUTTON_CLICKED = 10;

inline LPCWSTR const TD_WARNING_ICON = MAKEINTRESOURCEW(0xFFFF);
inline LPCWSTR const TD_ERROR_ICON = MAKEINTRESOURCEW(0xFFFE);
inline LPCWSTR const TD_INFORMATION_ICON = MAKEINTRESOURCEW(0xFFFD);
inline LPCWSTR const TD_SHIELD_ICON = MAKEINTRESOURCEW(0xFFFC);

using PFTASKDIALOGCALLBACK = HRESULT (*)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LONG_PTR refData);

struct TASKDIALOG_BUTTON {
  int nButtonID;
  PCWSTR pszButtonText;
};

struct TASKDIALOGCONFIG {
  UINT cbSize;
  HWND hwndParent;
  HINSTANCE hInstance;
  TASKDIALOG_FLAGS dwFlags;
  TASKDIALOG_COMMON_BUTTON_FLAGS dwCommonButtons;
  PCWSTR pszWindowTitle;
  union {
    HICON hMainIcon;
    PCWSTR pszMainIcon;
  };
  PCWSTR pszMainInstruction;
  PCWSTR pszContent;
  UINT cButtons;
  const TASKDIALOG_BUTTON* pButtons;
  int nDefaultButton;
  UINT cRadioButtons;
  const TASKDIALOG_BUTTON* pRadioButtons;
  int nDefaultRadioButton;
  PCWSTR pszVerificationText;
  PCWSTR pszExpandedInformation;
  PCWSTR pszExpandedControlText;
  PCWSTR pszCollapsedControlText;
  union {
    HICON hFooterIcon;
    PCWSTR pszFooterIcon;
  };
  PCWSTR pszFooter;
  PFTASKDIALOGCALLBACK pfCallback;
  LONG_PTR lpCallbackData;
  UINT cxWidth;
};

// Texts may be string resource ids (MAKEINTRESOURCE) of hInstance. The custom buttons come
// first, then the common ones; with none at all the dialog has OK. The callback hears
// TDN_DIALOG_CONSTRUCTED, TDN_CREATED, TDN_TIMER (as often as the answer says), the radio and
// verification clicks, TDN_BUTTON_CLICKED (S_FALSE keeps the dialog open and asks again, at
// most 16 times before E_FAIL) and TDN_DESTROYED; its hwnd is NULL. E_INVALIDARG for a bad
// config (wrong cbSize, a missing string resource). A dialog with a progress bar and a callback
// is live instead (platform/ui/live_task_dialog.h): the callback gets its window, and the
// dialog stays up until a button is pressed or it is closed.
HRESULT TaskDialogIndirect(const TASKDIALOGCONFIG* config, int* button, int* radioButton, BOOL* verificationChecked);
