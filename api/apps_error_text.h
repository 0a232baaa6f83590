// GetAppsErrorText: the text a user is shown for a result code of the stack server SDK, of
// RAS or of the system: a resource string by a fixed table, the RAS text, or the system's own.
#pragma once

#include "core/bt_utils.h"
#include "platform/base/win_types.h"

namespace orvapiM {

inline constexpr UINT IDS_APPS_SUCCESS = 11009;
inline constexpr UINT IDS_APPS_DEVICE_UNKNOWN = 11010;
inline constexpr UINT IDS_APPS_SMS_NOT_SUPPORTED = 11295;
inline constexpr UINT IDS_APPS_UNKNOWN_ERROR = 11025;
inline constexpr UINT IDS_APPS_SYSTEM_ERROR = 11028;
// The texts of 0x810001C1 by platform: from Windows XP, Windows 2000, older systems.
inline constexpr UINT IDS_APPS_DRIVER_UPDATE_XP = 12420;
inline constexpr UINT IDS_APPS_DRIVER_UPDATE_2000 = 12421;
inline constexpr UINT IDS_APPS_DRIVER_UPDATE_OLD = 12600;
inline constexpr DWORD APPS_RAS_TEXT_CHARS = 256;

struct AppsErrorTextSource {
  enum class Kind { Resource, Ras, System };
  Kind kind = Kind::Resource;
  DWORD number = 0;  // the resource string, the RAS error or the system code
  bool operator==(const AppsErrorTextSource&) const = default;
};

// Where the text of the code comes from, before any lookup: the table of resource strings
// first (including the code whose text depends on the platform), then the RAS range (the code
// with bits 24 and 31 cleared in 600 to 868), then 11028 for any other positive code, else
// the system's text.
AppsErrorTextSource ChooseAppsErrorText(DWORD dwError, PLATFORM_TYPE platform);

// The text, never failing: a system code the system has no text for gives resource 11025; a
// resource missing from the library gives an empty text.
void GetAppsErrorText(WString& strText, DWORD dwError);

}  // namespace orvapiM
