// A resource's type or name as Win32 passes it: a number (MAKEINTRESOURCE) or a string,
// with strings compared case-insensitively and "#123" meaning the number 123.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/win_types.h"

inline LPWSTR MAKEINTRESOURCEW(UINT id) {
  return reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}

namespace zel::module {
inline constexpr WORD kIconType = 3;
inline constexpr WORD kDialogType = 5;
inline constexpr WORD kStringType = 6;
inline constexpr WORD kRcDataType = 10;
inline constexpr WORD kGroupIconType = 14;
}  // namespace zel::module

inline LPCWSTR const RT_ICON = MAKEINTRESOURCEW(zel::module::kIconType);
inline LPCWSTR const RT_DIALOG = MAKEINTRESOURCEW(zel::module::kDialogType);
inline LPCWSTR const RT_STRING = MAKEINTRESOURCEW(zel::module::kStringType);
inline LPCWSTR const RT_RCDATA = MAKEINTRESOURCEW(zel::module::kRcDataType);
inline LPCWSTR const RT_GROUP_ICON = MAKEINTRESOURCEW(zel::module::kGroupIconType);

namespace zel::module {

class ResourceId {
 public:
  // Implicit, as numbers and names both stand for a resource where Win32 takes either.
  ResourceId(WORD number) : m_number(number) {}
  ResourceId(std::u16string name);
  // False when the pointer names nothing (a null pointer or an empty string).
  static bool FromPointer(LPCWSTR p, ResourceId* out);

  bool IsNumber() const { return m_name.empty(); }
  WORD Number() const { return m_number; }
  const std::u16string& Name() const { return m_name; }
  // The form Win32 hands to callbacks: MAKEINTRESOURCE for numbers, the text otherwise.
  LPCWSTR AsPointer() const { return IsNumber() ? MAKEINTRESOURCEW(m_number) : m_name.c_str(); }

  bool operator==(const ResourceId& other) const;
  // Names first in case-insensitive order, then numbers ascending: the enumeration order.
  bool operator<(const ResourceId& other) const;

 private:
  WORD m_number = 0;
  std::u16string m_name;  // upper-cased; empty for a number
};

}  // namespace zel::module
