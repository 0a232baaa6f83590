// Making names safe for use as key names.
#include "config/safe_key_name.h"

#include <algorithm>

namespace zel::config {
namespace {

// Tests, repairs and shortens UTF-16 names meant for registry keys; the test and the repair share
// this predicate, so a non-empty name that went through MakeSafeKeyName passes IsSafeKeyName.
bool IsUnsafeUnit(WCHAR c) { return c < 0x20 || c == 0x7F || c == u'\\' || c == u'/' || c == u'"'; }

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

bool IsSafeKeyName(std::u16string_view name) {
  return !name.empty() && std::none_of(name.begin(), name.end(), IsUnsafeUnit);
}

// Replaces unit for unit, so the length stays and "a/b" becomes "a_b", the same result as for
// "a\b". An empty name stays empty and still fails IsSafeKeyName.
WString MakeSafeKeyName(std::u16string_view name) {
  WString safe(name);
  std::replace_if(safe.begin(), safe.end(), IsUnsafeUnit, u'_');
  return safe;
}

std::u16string_view CutWholeCharacters(std::u16string_view text, size_t cchMax) {
  if (text.size() <= cchMax) return text;
  size_t length = cchMax;
  // A high surrogate left at the end would have lost its partner: "ab" plus one pair is 4 units,
  // and a cut at 3 gives 2. The length test keeps cchMax 0 from indexing before the text.
  if (length > 0 && IsHighSurrogate(text[length - 1])) --length;
  return text.substr(0, length);
}

}  // namespace zel::config
