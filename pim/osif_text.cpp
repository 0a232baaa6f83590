// Narrow-text helpers of the PIM layer.
#include "pim/osif_text.h"

#include <charconv>
#include <cstring>

#include "pim/byte_set.h"
#include "pim/osif_alloc.h"

// Handles letter case, blanks, bounded copies, searches and leading numbers on zero-terminated
// narrow text. Case goes through AsciiUpper, so bytes outside a to z compare as they stand.
// UpperInPlace and CompactBlanks change the caller's buffer, while UpperCopy returns a new
// allocation that the caller owns.
char* UpperCopy(const char* text) {
  char* copy = OSIF_StrDup(text);
  if (copy != nullptr) UpperInPlace(copy);
  return copy;
}

void UpperInPlace(char* text) {
  if (text == nullptr) return;
  for (; *text != '\0'; ++text) *text = AsciiUpper(*text);
}

char* CompactBlanks(char* text) {
  if (text == nullptr) return nullptr;
  static constexpr ByteSet kBlanksOrEnd = ByteSet(" \t").WithTerminator();
  char* out = const_cast<char*>(kBlanksOrEnd.Find(text));  // most texts have no blank at all
  if (*out == '\0') return text;
  // out trails in, so the shift is done within the buffer: "a b c" starts at index 1 and ends as
  // "abc".
  for (const char* in = out; *in != '\0'; ++in)
    if (*in != ' ' && *in != '\t') *out++ = *in;
  *out = '\0';
  return text;
}

void CopyBounded(char* destination, const char* source, size_t n) {
  if (destination == nullptr) return;
  size_t i = 0;
  if (source != nullptr)
    for (; i < n && source[i] != '\0'; ++i) destination[i] = source[i];
  // A null source leaves i at 0, which makes the destination empty.
  destination[i] = '\0';
}

bool IsAtLeast(double a, double b) { return a >= b; }

const char* FindNoCase(const char* text, const char* part) {
  if (text == nullptr || part == nullptr) return nullptr;
  if (*part == '\0') return text;
  const char first = AsciiUpper(*part);
  for (const char* start = text; *start != '\0'; ++start) {
    if (AsciiUpper(*start) != first) continue;
    // Index 0 has already matched. The end of text mismatches the remaining part, so start[i] is
    // not read beyond it.
    size_t i = 1;
    while (part[i] != '\0' && AsciiUpper(start[i]) == AsciiUpper(part[i])) ++i;
    if (part[i] == '\0') return start;
  }
  return nullptr;
}

bool ContainsNoCase(const char* text, const char* part) { return FindNoCase(text, part) != nullptr; }

bool EqualsNoCase(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (AsciiUpper(*a) != AsciiUpper(*b)) return false;
  // Equal only when both ended together: "ab" and "abc" compare '\0' with 'c'.
  return *a == *b;
}

double LeadingNumber(const char* text) {
  if (text == nullptr) return 0.0;
  while (*text == ' ' || *text == '\t') ++text;
  // from_chars does not accept a leading plus sign.
  if (*text == '+') ++text;
  double value = 0.0;
  const auto result = std::from_chars(text, text + std::strlen(text), value);
  // Trailing text is ignored, so "2.1b" gives 2.1; a number out of range gives 0.
  return result.ec == std::errc() ? value : 0.0;
}
