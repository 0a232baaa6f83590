// The OBEX time text of the folder tree ("YYYYMMDDTHHMMSS", local clock values, or UTC with a
// trailing "Z") and its conversions to file times and display texts.
#pragma once

#include <string_view>

#include "platform/base/win_types.h"

// The current time as UTC, "%4d%2d%2d%s%2d%2d%2d" with "T" plus a "Z": fields below 10 are
// padded with a blank ("2024 3 7T 9 5 3Z"); ParseObexTime reads it back.
WString CurrentObexTime();
// The instant the text stands for, as a UTC file time (*pft is 0 first). The first 15
// characters hold the fields (read as _wtoi reads them, blanks allowed); a "Z" right after
// them marks UTC, otherwise the fields are local clock values. FALSE for a NULL argument, a
// text shorter than 15 characters or fields that are no valid time.
BOOL ParseObexTime(std::u16string_view text, FILETIME* pft);
// The local wall-clock time of the text, "%x %I:%M %p" as the C locale writes it
// ("03/07/24 09:05 AM"); empty when ParseObexTime fails.
WString FormatDisplayTime(std::u16string_view text);
