// FormatMessageW for the system's own message texts: the text of a Win32 error or an HRESULT,
// in this layer's own words, as the message table of the system would give it.
#pragma once

#include <cstdarg>

#include "platform/base/win_types.h"

inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
inline constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
inline constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;

// Only FORMAT_MESSAGE_FROM_SYSTEM is served (the language is not looked at: texts are English);
// other sources give 0 with ERROR_INVALID_PARAMETER. The text ends with "\r\n" as the system's
// do. Answers the characters written without the NUL; 0 with ERROR_MR_MID_NOT_FOUND for a code
// the system has no text for, ERROR_INSUFFICIENT_BUFFER when it does not fit in size.
// Inserts are never expanded, so args is not read.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list* args);
