// The size text of a file or folder: bytes or kilobytes with the locale's thousands separator
// and a unit, or gigabytes with two decimals.
#pragma once

#include "platform/base/win_types.h"

inline constexpr UINT IDS_SIZE_KB_UNIT = 11514;
inline constexpr UINT IDS_SIZE_BYTES_UNIT = 11515;

// Byte mode: the digits of ullSize and the unit text 11515. KB mode: the digits of
// ceil(ullSize / 1024) and the unit text 11514, or, from 1,048,576 KB on, the gigabytes as
// "%.2f" followed by " GB ".
WString FormatSizeText(ULONGLONG ullSize, BOOL fInKB);
