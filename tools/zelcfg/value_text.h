// How zelcfg shows one stored settings value: numbers, texts, bytes and secrets.
#pragma once

#include <string>

#include "config/settings_value_bindings.h"
#include "platform/base/win_types.h"

namespace zelcfg {

// Secrets only as "(set)" or "(not set)"; empty texts as "(empty)"; numbers in decimal, large
// ones with their hexadecimal form; binary data as hexadecimal bytes.
std::string CfgValueText(const zel::config::CfgValue& value);
// A text field up to its NUL, "(empty)" when there is none.
std::string WideFieldText(const WCHAR* field, size_t cchField);
std::string ByteFieldText(const char* field, size_t cbField);
std::string HexBytesText(const BYTE* bytes, size_t count);
std::string NumberText(DWORD value);

}  // namespace zelcfg
