// Local time and UTC of the PIM dates, converted with the current time zone.
#pragma once

#include "platform/base/win_types.h"

// False when the time cannot be converted (no time-zone information for it).
bool LocalTimeToSystemTime(const SYSTEMTIME* local, SYSTEMTIME* utc);
bool SystemTimeToLocalTime(const SYSTEMTIME* utc, SYSTEMTIME* local);
// Moves the time by the minutes (negative: back); false when it leaves the representable range.
bool ShiftSystemTime(SYSTEMTIME* time, LONGLONG minutes);
