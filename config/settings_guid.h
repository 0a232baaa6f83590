// Hexadecimal and GUID texts of the store, and 16-bit service UUIDs on the Bluetooth base UUID.
#pragma once

#include "platform/base/win_types.h"

// Parses up to nCount bytes, two characters each, storing them from pbOut[nCount-1]
// backwards (so "12345678" with 4 gives the little-endian 0x12345678). Returns the number
// of bytes written; nothing for nCount < 1.
int HexToBytes(LPCWSTR szHex, int nCount, BYTE* pbOut);

// Fills *pGuid from the braced 38-character form; leaves it unchanged for any other text.
void StringToGuid(GUID* pGuid, LPCWSTR szText);

// "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}"; szOut holds at least 39 characters.
// False (nothing written) when cchOut is smaller.
bool GuidToString(const GUID& guid, WCHAR* szOut, size_t cchOut);

// 0000xxxx-0000-1000-8000-00805F9B34FB; returns wUuid16.
WORD Uuid16ToGuid(WORD wUuid16, GUID* pGuid);

inline constexpr size_t GUID_TEXT_CHARS = 39;
