// UTF-8 <-> UTF-16 conversion for the places where the system meets Linux text (paths,
// SQLite, JSON, the terminal). Ill-formed input is replaced by U+FFFD, never rejected.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/win_types.h"

namespace zel::text {

// Each maximal ill-formed subsequence becomes one U+FFFD (the Unicode recommended practice);
// *illFormed, when given, tells whether any replacement was made.
std::u16string Utf8ToUtf16(std::string_view s, bool* illFormed = nullptr);
// An unpaired surrogate becomes U+FFFD (EF BF BD).
std::string Utf16ToUtf8(std::u16string_view s, bool* illFormed = nullptr);

// Length of a NUL-terminated wide string (wcslen for WCHAR); 0 for NULL.
size_t WideLength(const WCHAR* s);

}  // namespace zel::text
