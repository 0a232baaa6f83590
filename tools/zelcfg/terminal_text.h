// Text bound for the terminal: names come from devices and scenario files, so control
// characters and broken UTF-8 are replaced before they reach it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelcfg {

// Control characters (C0, DEL, C1) and bytes that are not well-formed UTF-8 become '?'.
std::string PrintableText(std::string_view utf8);
// Columns the text takes, counted as one per code point (the tables need no more).
size_t DisplayWidth(std::string_view utf8);

}  // namespace zelcfg
