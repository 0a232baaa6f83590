// The ANSI form of the attribute query: the name goes through the ANSI code page.
#pragma once

#include "platform/base/win_types.h"

DWORD GetFileAttributesA(LPCSTR fileName);  // INVALID_FILE_ATTRIBUTES with the error set
