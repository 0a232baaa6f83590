// Reading INI files ("[section]" lines, "key=value" lines, ';' comments), ANSI forms.
// Section and key names compare without regard to case; values lose surrounding blanks and
// one pair of enclosing quotes. A missing, unreadable or oversized file reads as empty.
#pragma once

#include "platform/base/win_types.h"

inline constexpr size_t kMaxProfileFileBytes = 1024 * 1024;

// Every section name, each followed by a NUL, and a final NUL. Returns the characters copied
// without the final NUL; a list cut to fit answers size - 2.
DWORD GetPrivateProfileSectionNamesA(LPSTR returnedString, DWORD size, LPCSTR fileName);
// The key's value, else the default without its trailing blanks. A NULL section lists the
// section names, a NULL key the section's keys (as above). Returns the characters copied
// without the NUL; a value cut to fit answers size - 1 (size - 2 for a cut list).
DWORD GetPrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultValue, LPSTR returnedString, DWORD size,
                               LPCSTR fileName);
