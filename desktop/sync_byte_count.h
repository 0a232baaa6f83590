// The byte counts of the sync progress dialog: "1,000 bytes", "2 KB", with the locale's
// thousands separator ("," when it cannot be read).
#pragma once

#include "platform/base/win_types.h"

inline constexpr UINT IDS_SYNC_KB_UNIT = 11514;
inline constexpr UINT IDS_SYNC_BYTES_UNIT = 11515;

// fInKB: the bytes as kilobytes, rounded up, with unit text 11514; else with 11515.
WString FormatSyncByteCount(ULONGLONG ullBytes, BOOL fInKB);
