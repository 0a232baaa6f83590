// Helpers for the service, application, general and connection settings tests: seed numbered
// entries, render a value list as "Name=value" lines, and give every field of a list a
// distinct non-default content.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/settings_value_bindings.h"
#include "config/settings_values.h"
#include "config_test_support.h"
#include "platform/registry/registry.h"
#include "platform/text/utf.h"

namespace appsvc_test {

using zel::config::CfgValue;
using zel::config::CfgValueKind;
using zel::config::CfgValueList;

// One entry below path: "UUID" and, when given, "Name".
inline void SeedEntry(const std::u16string& path, const std::u16string& key, DWORD uuid,
                      const std::u16string& name = u"") {
  const std::u16string entry = path + u"\\" + key;
  config_test::SetDword(HKEY_CURRENT_USER, entry, u"UUID", uuid);
  if (!name.empty())
    config_test::SetValue(HKEY_CURRENT_USER, entry, u"Name", REG_SZ, config_test::WideBytes(name, true));
}

inline std::string Hex(const BYTE* bytes, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    char cell[4];
    std::snprintf(cell, sizeof(cell), "%02x", bytes[i]);
    text += cell;
  }
  return text;
}

// The field's content as text: numbers in decimal, texts as UTF-8, binary in hex.
inline std::string FieldText(const CfgValue& v) {
  switch (v.kind) {
    case CfgValueKind::Dword: {
      DWORD value = 0;
      std::memcpy(&value, v.pbField, sizeof(value));
      return std::to_string(value);
    }
    case CfgValueKind::WideString: {
      const auto* text = reinterpret_cast<const char16_t*>(v.pbField);
      size_t length = 0;
      while (length < v.cbField / 2 && text[length] != 0) ++length;
      return zel::text::Utf16ToUtf8(std::u16string_view(text, length));
    }
    case CfgValueKind::ByteTextBinary:
    case CfgValueKind::ByteTextString:
      return std::string(reinterpret_cast<const char*>(v.pbField),
                         strnlen(reinterpret_cast<const char*>(v.pbField), v.cbField));
    case CfgValueKind::Binary:
      return Hex(v.pbField, v.cbField);
  }
  return {};
}

inline std::vector<std::string> Render(const CfgValueList& values) {
  std::vector<std::string> lines;
  for (const CfgValue& v : values) lines.push_back(zel::text::Utf16ToUtf8(v.szName) + "=" + FieldText(v));
  return lines;
}

// A content no default has, different for each seed.
inline void SetDistinct(const CfgValue& v, int seed) {
  switch (v.kind) {
    case CfgValueKind::Dword: {
      const DWORD value = 0x10000u + static_cast<DWORD>(seed);
      std::memcpy(v.pbField, &value, sizeof(value));
      break;
    }
    case CfgValueKind::WideString: {
      const std::u16string text = u"v" + zel::text::Utf8ToUtf16(std::to_string(seed));
      std::memset(v.pbField, 0, v.cbField);
      std::memcpy(v.pbField, text.data(), std::min<size_t>(text.size(), v.cbField / 2 - 1) * 2);
      break;
    }
    case CfgValueKind::ByteTextBinary:
    case CfgValueKind::ByteTextString: {
      const std::string text = "b" + std::to_string(seed);
      std::memset(v.pbField, 0, v.cbField);
      std::memcpy(v.pbField, text.data(), std::min<size_t>(text.size(), v.cbField - 1));
      break;
    }
    case CfgValueKind::Binary:
      for (DWORD i = 0; i < v.cbField; ++i) v.pbField[i] = static_cast<BYTE>(seed + 1 + i);
      break;
  }
}

inline void SetAllDistinct(const CfgValueList& values, int firstSeed = 1) {
  for (size_t i = 0; i < values.size(); ++i) SetDistinct(values[i], firstSeed + static_cast<int>(i));
}

// A parameterised case's label as a test name.
inline std::string TestName(const char* label) {
  std::string name = label;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

inline bool FieldBytesEqual(const CfgValue& a, const CfgValue& b) {
  return a.cbField == b.cbField && std::memcmp(a.pbField, b.pbField, a.cbField) == 0;
}

}  // namespace appsvc_test
