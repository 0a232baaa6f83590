// ResourceId parsing and ordering.
#include "platform/module/resource_id.h"

#include "platform/text/case_fold.h"
#include "platform/text/utf.h"

namespace zel::module {

namespace {
// "#123" names the number 123, as FindResource reads it; anything else is a name.
bool ParseNumberForm(const std::u16string& s, WORD* number) {
  // One to five digits may follow the '#', which keeps the value at 99999 or less and free of
  // overflow. "#00123" is 123, but "#000123" is too long and stays a name.
  if (s.size() < 2 || s.size() > 6 || s[0] != u'#') return false;
  unsigned value = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] < u'0' || s[i] > u'9') return false;
    value = value * 10 + (s[i] - u'0');
  }
  // "#65536" does not fit a WORD, so it remains a name.
  if (value > 0xFFFF) return false;
  *number = static_cast<WORD>(value);
  return true;
}
}  // namespace

ResourceId::ResourceId(std::u16string name) {
  // An empty m_name is what marks a number, so it is filled only when parsing fails.
  if (!ParseNumberForm(name, &m_number)) m_name = text::Upcase(name);
}

bool ResourceId::FromPointer(LPCWSTR p, ResourceId* out) {
  if (p == nullptr) return false;
  // Tested before the pointer is read, as a small integer is not an address.
  if (IS_INTRESOURCE(p)) {
    *out = ResourceId(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(p)));
    return true;
  }
  if (*p == 0) return false;
  *out = ResourceId(std::u16string(p, text::WideLength(p)));
  return true;
}

bool ResourceId::operator==(const ResourceId& other) const {
  return IsNumber() == other.IsNumber() && (IsNumber() ? m_number == other.m_number : m_name == other.m_name);
}

// Must stay a strict ordering that agrees with equality, because it orders the resource map.
bool ResourceId::operator<(const ResourceId& other) const {
  if (IsNumber() != other.IsNumber()) return !IsNumber();
  return IsNumber() ? m_number < other.m_number : m_name < other.m_name;
}

}  // namespace zel::module
