// Key and value names as stored: the name itself as UTF-16LE bytes, and its fold (upper-cased,
// UTF-16BE) whose byte order is the case-insensitive order of the names.
#pragma once

#include <string>
#include <string_view>

namespace zel::registry {

std::string NameBlob(std::u16string_view name);
std::string FoldBlob(std::u16string_view name);
// false when the stored bytes cannot be a name of at most maxChars units (odd length, too long).
bool NameFromBlob(std::string_view blob, size_t maxChars, std::u16string* name);

}  // namespace zel::registry
