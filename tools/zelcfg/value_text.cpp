// Text forms of stored settings values.
#include "tools/zelcfg/value_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/settings_values.h"
#include "platform/text/utf.h"

namespace zelcfg {

using zel::config::CfgValue;
using zel::config::CfgValueKind;

// The size is in characters, not bytes, so CfgValueText divides the byte count before calling
// this.
std::string WideFieldText(const WCHAR* field, size_t cchField) {
  const size_t length = zel::config::FieldLength(field, cchField);
  return length == 0 ? "(empty)" : zel::text::Utf16ToUtf8(std::u16string_view(field, length));
}

std::string ByteFieldText(const char* field, size_t cbField) {
  const size_t length = zel::config::FieldLength(field, cbField);
  return length == 0 ? "(empty)" : std::string(field, length);
}

std::string HexBytesText(const BYTE* bytes, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    // Holds a space, two digits and the NUL. Bytes 01 AB give "01 ab", with no leading space, and
    // a count of zero gives an empty text.
    char cell[4];
    std::snprintf(cell, sizeof(cell), i == 0 ? "%02x" : " %02x", bytes[i]);
    text += cell;
  }
  return text;
}

// Large numbers are masks, times and markers: shown in hexadecimal too.
std::string NumberText(DWORD value) {
  std::string text = std::to_string(value);
  // 65535 stays "65535", while 65536 becomes "65536 (0x00010000)".
  if (value >= 0x10000) {
    char hex[16];
    std::snprintf(hex, sizeof(hex), " (0x%08x)", static_cast<unsigned>(value));
    text += hex;
  }
  return text;
}

std::string CfgValueText(const CfgValue& value) {
  // Tested before the kind is looked at, so a secret of whatever kind never reaches the branches
  // that print contents.
  if (value.Has(zel::config::kCfgSecret)) {
    // A text counts up to its NUL, other data as a whole.
    const bool empty = value.kind == CfgValueKind::WideString
                           ? reinterpret_cast<const WCHAR*>(value.pbField)[0] == 0
                           : std::all_of(value.pbField, value.pbField + value.cbField, [](BYTE b) { return b == 0; });
    return empty ? "(not set)" : "(set)";
  }
  switch (value.kind) {
    case CfgValueKind::Dword: {
      DWORD number = 0;
      // Copied because the field is reached through a byte pointer, which promises no alignment
      // for a DWORD.
      std::memcpy(&number, value.pbField, sizeof(number));
      return NumberText(number);
    }
    case CfgValueKind::WideString:
      return WideFieldText(reinterpret_cast<const WCHAR*>(value.pbField), value.cbField / sizeof(WCHAR));
    case CfgValueKind::ByteTextBinary:
    case CfgValueKind::ByteTextString:
      // Both byte text kinds are shown up to their text length, unlike Binary, which shows all
      // cbField bytes, zeros included.
      return ByteFieldText(reinterpret_cast<const char*>(value.pbField), value.cbField);
    case CfgValueKind::Binary:
      return HexBytesText(value.pbField, value.cbField);
  }
  return {};
}

}  // namespace zelcfg
