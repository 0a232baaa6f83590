// The SMS editor's shortcut for a phone: where it lives (named by the phone, made safe) and
// how it is made.
#pragma once

#include "platform/base/win_types.h"

namespace orvapiM {

inline constexpr WCHAR ZEL_SMS_EDITOR_FILE[] = u"ZelTexter.exe";
inline constexpr UINT IDI_SMS_SHORTCUT_ICON = 20758;

// The shortcut path of the phone into path (length characters): the user's Programs folder
// cut at its first "Windows", then "Internet Explorer\Quick Launch\User Pinned\Sms ", the
// phone's name and ".lnk". False when the path does not fit (path untouched).
bool SmsShortcutFile(const BYTE* bda, LPWSTR path, DWORD length);
bool SMSCreatelink(const BYTE* bda);
HRESULT CreateLink(LPCWSTR target, LPCWSTR linkPath, LPCWSTR arguments, LPCWSTR description, LPCWSTR iconLibrary,
                   int iconIndex, LPCWSTR workingFolder);
// " /deviceAddr=%02x%02x%02x%02x%02x%02x"
WString SmsEditorArguments(const BYTE* bda);
// INSTALLDIR of the installation settings (with its trailing '\'), empty when unreadable.
WString SmsInstallFolder();

}  // namespace orvapiM
