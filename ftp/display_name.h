// The display form of a name as a folder listing gives it: the five predefined XML entities
// and numeric character references decoded, in one pass over the name.
#pragma once

#include <string_view>

#include "platform/base/win_types.h"

// Decodes the reference at the start of text ("&#xH;" with 1 to 6 hexadecimal digits or "&#D;"
// with 1 to 7 decimal digits) when it names a character XML allows, appending it to out (two
// units above U+FFFF). Returns the units consumed, 0 (out unchanged) for anything else.
size_t DecodeNumericCharRef(std::u16string_view text, WString& out);

// Writes the display form of raw to out and returns the number of references replaced.
// Anything that is no well-formed reference (a bare "&", "&nbsp;", "&#0;") stays as written.
UINT DecodeXmlName(std::u16string_view raw, WString& out);
