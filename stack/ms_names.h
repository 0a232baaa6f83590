// Device names and addresses through the adapter: the name of the device's settings record,
// and the mapping between names and addresses through the Windows device records or through
// the desktop's device shell items.
#pragma once

#include "stack/ms_types.h"

inline constexpr size_t MS_NAME_CHARS = 248;  // capacity of the wide name outputs

// 1 when the record's "Name" (UTF-8) is not empty; does not touch the Windows stack.
BOOL MSGetDeviceName(const BD_ADDR bda, BD_NAME bdn);
// Remembered classic devices: the first with exactly this name, or with this address.
BOOL MsGetBdaByName(LPCWSTR name, BD_ADDR pBda);
BOOL MsGetNameByBda(const BD_ADDR pBda, LPWSTR name);
// The shell items' entries (HKEY_CURRENT_USER NameSpace, HKEY_CLASSES_ROOT CLSID): the display
// name and the 8-byte "ZelAddr". The outputs may be null.
BOOL MsGetBdaByNameReg(LPCWSTR name, BD_ADDR pBda);
BOOL MsGetNameByBdaReg(const BD_ADDR pBda, LPWSTR name);
