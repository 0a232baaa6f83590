// WIN32_FIND_DATAA: the find record of the narrow ("A") calls, the names in the ANSI code page.
#pragma once

#include "platform/base/win_types.h"

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAA) == 320);
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;
