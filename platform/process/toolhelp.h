// The process list (tool help snapshots): this process and the stand-in programs running when
// the snapshot was taken.
#pragma once

#include "platform/base/win_types.h"

inline constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;

struct PROCESSENTRY32W {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  WCHAR szExeFile[MAX_PATH];  // the executable's file name
};
static_assert(sizeof(PROCESSENTRY32W) == 568);

// INVALID_HANDLE_VALUE with ERROR_INVALID_FLAGS for anything but TH32CS_SNAPPROCESS.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// dwSize must be at least sizeof(PROCESSENTRY32W) (else ERROR_BAD_LENGTH); ERROR_NO_MORE_FILES
// at the end.
BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry);
BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry);
