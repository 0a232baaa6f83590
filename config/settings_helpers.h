// Shared registry routines of the settings store: numbering of new entries, copying and
// deleting keys.
#pragma once

#include "config/settings_access.h"
#include "platform/base/win_types.h"
#include "platform/registry/registry.h"

// Names a new numbered entry ("%4.4d") below szParentPath in hRoot, or checks a given name.
// szName (260 characters) is left empty when no entry could be named; the result is then the
// registry error, or ERROR_ALREADY_EXISTS when the next number is taken.
DWORD GetNextFreeSubkey(WCHAR* szName, LPCWSTR szParentPath, HKEY hRoot);

// Copies every value of hSource to hTarget (same names, types and data).
void CopyKeyValues(HKEY hSource, HKEY hTarget);
// Copies the values and, recursively, the subkeys of hSource to hTarget.
void CopyKeyTree(HKEY hSource, HKEY hTarget);

// Deletes one childless subkey of hRoot \ szParentPath; returns the error of the parent open,
// else of the deletion.
DWORD DeleteCfgSubKey(LPCWSTR szSubKey, LPCWSTR szParentPath, HKEY hRoot);

// Deletes hRoot \ szParentPath \ szSubKey with all its subkeys, the parent opened with
// samParent (KEY_WRITE for the device keys). Returns the error of the open, else of the deletion.
DWORD DeleteCfgKeyTree(LPCWSTR szSubKey, LPCWSTR szParentPath, HKEY hRoot, REGSAM samParent);
