// CGuidStr: a GUID with its text "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}" (lower
// case). Built from text that does not give all eleven fields, the GUID is zero.
#pragma once

#include "platform/base/win_types.h"

class CGuidStr {
 public:
  explicit CGuidStr(const GUID& guid);
  explicit CGuidStr(LPCWSTR szText);

  LPCWSTR Text() const { return m_szText; }
  const GUID& Guid() const { return m_guid; }

 private:
  static constexpr size_t kTextChars = 64;
  WCHAR m_szText[kTextChars] = {};
  GUID m_guid{};
};
