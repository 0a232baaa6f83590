// Narrow-text helpers of the PIM layer: letter case, blank removal, bounded copies,
// case-insensitive search and the numeric reading of version texts.
#pragma once

#include <cstddef>

// An allocated (OSIF_Alloc) upper-case copy; none when out of memory.
char* UpperCopy(const char* text);
void UpperInPlace(char* text);
// Removes every blank and tab in place; returns the start of the result.
char* CompactBlanks(char* text);
// Copies at most n characters and always terminates (destination holds n + 1).
void CopyBounded(char* destination, const char* source, size_t n);
bool IsAtLeast(double a, double b);

// ASCII letter case only, as the property names and parameters of the formats use it.
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
const char* FindNoCase(const char* text, const char* part);  // none when absent
bool ContainsNoCase(const char* text, const char* part);
bool EqualsNoCase(const char* a, const char* b);

// The number a text starts with (leading blanks skipped), in the C locale; 0 when there is none.
double LeadingNumber(const char* text);
