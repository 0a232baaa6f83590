// Decoding and string escapes of .reg text.
#include "platform/registry/reg_file_text.h"

#include "platform/base/win_error.h"
#include "platform/registry/reg_file_parser.h"
#include "platform/text/utf.h"

namespace zel::registry {

// Turns the bytes of a .reg file into UTF-16 text and converts strings to and from their quoted
// form. The leading byte order mark alone selects the decoding. Quoting and unquoting are
// inverses: a string written by the one is read back unchanged by the other, as both treat only
// the backslash and the quote mark as special.
DWORD DecodeRegText(std::string_view bytes, std::u16string* text, RegFileError* error) {
  text->clear();
  if (bytes.size() > kMaxRegFileBytes) {
    *error = {0, "file larger than 64 MiB"};
    return ERROR_INVALID_PARAMETER;
  }
  if (bytes.starts_with("\xFF\xFE")) {
    bytes.remove_prefix(2);
    if (bytes.size() % 2 != 0) {
      *error = {0, "UTF-16 text with an odd number of bytes"};
      return ERROR_BAD_FORMAT;
    }
    text->resize(bytes.size() / 2);
    // The unsigned casts stop a byte of 0x80 or more from being sign-extended into the other half.
    for (size_t i = 0; i < text->size(); ++i)
      (*text)[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return ERROR_SUCCESS;
  }
  if (bytes.starts_with("\xFE\xFF")) {
    *error = {0, "big-endian UTF-16 is not a .reg encoding"};
    return ERROR_BAD_FORMAT;
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  *text = zel::text::Utf8ToUtf16(bytes);
  return ERROR_SUCCESS;
}

std::u16string QuoteRegString(std::u16string_view text) {
  std::u16string out(1, u'"');
  for (char16_t c : text) {
    if (c == u'\\' || c == u'"') out += u'\\';
    out += c;
  }
  out += u'"';
  return out;
}

bool UnquoteRegString(std::u16string_view s, std::u16string* text, std::u16string_view* rest) {
  text->clear();
  for (size_t i = 1; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c == u'"') {
      *rest = s.substr(i + 1);
      return true;
    }
    if (c == u'\\') {
      if (i + 1 >= s.size() || (s[i + 1] != u'\\' && s[i + 1] != u'"')) return false;
      // Steps onto the escaped character so that it is stored as text; an escaped quote mark
      // therefore never ends the string.
      ++i;
    }
    text->push_back(s[i]);
  }
  return false;
}

}  // namespace zel::registry
