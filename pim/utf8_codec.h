// The PIM layer's own UTF-8 codec, used where the system's code-page conversion lacks UTF-8,
// and the test of whether a value is well-formed UTF-8.
#pragma once

#include <cstddef>

#include "platform/base/win_types.h"

// Encodes cchWideChar characters (-1: up to the terminator) into at most cbUTF8 - 1 bytes of
// whole characters, the output cleared first. Surrogate pairs become four bytes; an unpaired
// surrogate fails the whole conversion. Returns the bytes written plus one, or 0 on failure.
int WideCharToUTF8(LPCWSTR lpWideChar, int cchWideChar, LPSTR lpUTF8, int cbUTF8);
// Decodes cbUTF8 bytes (-1: up to the terminator) into at most cchWideChar characters, the
// output cleared first; returns the number written. Four-byte sequences become surrogate
// pairs; stray continuation bytes, broken and cut-off sequences are dropped.
int UTF8ToWideChar(LPCSTR lpUTF8, int cbUTF8, LPWSTR lpWideChar, int cchWideChar);

// Whether the text holds a byte above 0x7F and is well-formed UTF-8 throughout.
bool IsNonAsciiUtf8(const char* text, size_t length);
