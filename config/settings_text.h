// Code-page conversion of ANSI texts and the checks for names that lost characters in one.
#pragma once

#include "platform/base/win_types.h"

// Converts szText from code page uFrom to uTo through a wide string into szOut (cbOut
// bytes, always NUL-terminated, cut at a whole character). An empty text leaves szOut as it
// was; a failed conversion makes it empty.
void ConvertCodePage(LPCSTR szText, UINT uFrom, LPSTR szOut, UINT uTo, int cbOut);
// The same, but an empty text gives an empty output.
void ConvertCodePageAlways(LPCSTR szText, UINT uFrom, LPSTR szOut, UINT uTo, int cbOut);

// Copies the characters before the first space to szBefore and those after it to szAfter
// (each cut to its size, NUL-terminated); without a space, the whole text goes to szAfter
// and the result is false.
bool SplitAtFirstSpace(LPCSTR szText, LPSTR szBefore, size_t cbBefore, LPSTR szAfter, size_t cbAfter);

// False for an empty text; true when every character is '?'.
bool IsAllQuestionMarks(LPCSTR szText);
// True when some space-separated, non-empty word consists only of '?' (a conversion replaced
// every character of it).
bool HasUnconvertedWord(LPCSTR szText);

// True when both 32-bit halves of a 64-bit mask are 0xFFFFFFFF.
bool IsAllOnesMask(DWORD dwLow, DWORD dwHigh);
