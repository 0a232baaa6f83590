// The icon location the shell shows for a paired device or for the computer itself, cached in
// the device's settings ("IconPath") or the general settings ("MyCompPathIcon").
#pragma once

#include "platform/base/win_types.h"

// The longest location the settings keep: it and its NUL fill the 260-character field.
inline constexpr size_t kMaxCachedIconLocationChars = 259;

// pBdAddr: six bytes, most significant first. True with the location split into path and
// index (0 when it names none); false with an empty path and index 0 when there is no location.
// Only the cache value is written: a record changed meanwhile keeps everything else.
bool GetDeviceIconPath(const BYTE* pBdAddr, WString& strPath, int* pnIndex);
bool GetLocalDeviceIconPath(WString& strPath, int* pnIndex);
