// The store's subkey names for numbers: "%4.4d" entry numbers, plain "%d" names, and the
// "%d" parse of a name back into its number.
#pragma once

#include "platform/base/win_types.h"

namespace zel::config {

// "%4.4d" (also "%04d" for the non-negative numbers the store uses): at least four digits.
WString FormatEntryNumber(DWORD dwNumber);
// "%d".
WString FormatDecimal(DWORD dwNumber);
// As "%d" reads: optional spaces and '+', then digits (trailing text ignored). False when no
// digit starts the text or the number exceeds 32 bits; a negative number is refused as well,
// since no name of the store holds one.
bool ParseDecimal(LPCWSTR szText, DWORD& dwNumber);

}  // namespace zel::config
