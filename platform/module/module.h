// Loading modules (the DLLs of the original) from the in-process module table by file name.
#pragma once

#include "platform/base/win_types.h"

inline constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x00000001;
inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
inline constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;
inline constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x00000020;
inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE = 0x00000040;
inline constexpr DWORD LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR = 0x00000100;
inline constexpr DWORD LOAD_LIBRARY_SEARCH_APPLICATION_DIR = 0x00000200;
inline constexpr DWORD LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x00000800;
inline constexpr DWORD LOAD_LIBRARY_SEARCH_DEFAULT_DIRS = 0x00001000;

// A bare name ("zelres.dll", or "zelres" which gets ".dll") and a full path both find the
// module by its file name, case-insensitively. NULL with ERROR_MOD_NOT_FOUND when missing.
HMODULE LoadLibraryW(LPCWSTR fileName);
HMODULE LoadLibraryA(LPCSTR fileName);
// The data-file and image-resource flags load for resources only: such a handle has no
// exports and is not found by GetModuleHandleW. hFile must be NULL.
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE hFile, DWORD flags);
HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE hFile, DWORD flags);
// By name only; ERROR_PROC_NOT_FOUND for a missing export or an ordinal.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Reference counted: the module unloads when its count reaches zero and the handle dies.
BOOL FreeLibrary(HMODULE module);
// NULL names the main module; no reference is taken.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// The path the module was loaded from (a bare name is found in the main module's folder,
// the first place the loader looks). Truncates to size-1 characters with
// ERROR_INSUFFICIENT_BUFFER and returns size then.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
