// Reading a loaded module's resources: string table entries, dialog templates, raw data and
// icon groups. A NULL module means the main module.
#pragma once

#include "platform/base/win_types.h"
#include "platform/module/resource_id.h"

struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = HANDLE;

// cch > 0: copies at most cch-1 characters and a NUL, returns the count copied.
// cch == 0: stores a read-only pointer to the (unterminated) text in *(LPCWSTR*)buffer and
// returns its length. 0 with ERROR_RESOURCE_NAME_NOT_FOUND for a missing or empty string.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int cch);

// 0/NULL with ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);

using ENUMRESNAMEPROCW = BOOL (*)(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param);
// Names first, then numbers ascending. FALSE with ERROR_RESOURCE_ENUM_USER_STOP when the
// callback stops, ERROR_RESOURCE_TYPE_NOT_FOUND when the module has none of the type.
BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW callback, LONG_PTR param);
