// Quoted-printable coding of property values and of whole files.
#pragma once

#include <cstddef>

#include "pim/osif_types.h"

// 0-15 for a hex digit (either letter case), 255 for anything else.
BYTE HexDigitValue(char c);
// The byte of two hex digits; false (out untouched) when one is not a hex digit.
bool HexPairToByte(char high, char low, BYTE* out);

// Encodes every byte other than blank, tab and "!".."~" (less "=", ":", ";", "\") as "=XX".
// Returns the length of the whole encoding; writes it into out (when given) as far as it fits
// in outSize - 1 characters, always terminated.
size_t CharToQuotedPrintable(const char* text, char* out, size_t outSize);
// Decodes "=XX" escapes; returns the number of decoded bytes and writes at most
// outSize - 1 of them into out (when given), terminated.
size_t QuotedPrintableToChar(const char* text, char* out, size_t outSize);
// Decodes a quoted-printable file into another, joining soft-broken lines: 0, 7 when a file
// cannot be opened, 11 when out of memory, 1 when the input cannot be read.
tOSIF_ERROR DecodeQuotedPrintable(LPCWSTR inputPath, LPCWSTR outputPath);
