// Text-level pieces of the .reg form shared by reading and writing: decoding the file's bytes
// and the quoted-string escapes (\\ and \").
#pragma once

#include <string>
#include <string_view>

#include "platform/registry/reg_file.h"

namespace zel::registry {

// UTF-16LE after its BOM, else UTF-8 (with or without a BOM). ERROR_BAD_FORMAT for an odd
// UTF-16 length or a UTF-16BE file; ERROR_INVALID_PARAMETER past kMaxRegFileBytes.
DWORD DecodeRegText(std::string_view bytes, std::u16string* text, RegFileError* error);

// "text" with \ and " escaped.
std::u16string QuoteRegString(std::u16string_view text);
// Reads a quoted string at the start of s (s[0] == '"'); *rest is what follows the closing
// quote. false for a missing closing quote or an escape other than \\ and \".
bool UnquoteRegString(std::u16string_view s, std::u16string* text, std::u16string_view* rest);

}  // namespace zel::registry
