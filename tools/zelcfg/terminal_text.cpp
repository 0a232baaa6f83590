// Making outside text safe and measurable for the terminal.
#include "tools/zelcfg/terminal_text.h"

#include <cstdint>

namespace zelcfg {
namespace {
// Length of the well-formed UTF-8 sequence at text[at] and its code point; 0 when ill-formed.
size_t DecodeUtf8(std::string_view text, size_t at, char32_t* codePoint) {
  // Read as unsigned, since a plain char may be negative and would then pass the test below 0x80.
  const auto lead = static_cast<std::uint8_t>(text[at]);
  size_t length = 0;
  char32_t cp = 0;
  // The smallest code point that needs this length. C0 AF decodes to 0x2F, below 0x80, and is
  // refused as an overlong form.
  char32_t minimum = 0;
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *codePoint = cp;
  return length;
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }
}  // namespace

std::string PrintableText(std::string_view utf8) {
  std::string out;
  // Enough for the whole result, as a replacement never takes more bytes than it replaces.
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    char32_t cp = 0;
    const size_t length = DecodeUtf8(utf8, at, &cp);
    if (length == 0 || IsControl(cp)) {
      out += '?';
      // A broken sequence advances one byte, so decoding can pick up at the next valid lead; a
      // two-byte control such as C2 85 becomes a single '?'.
      at += length == 0 ? 1 : length;
    } else {
      out.append(utf8.substr(at, length));
      at += length;
    }
  }
  return out;
}

size_t DisplayWidth(std::string_view utf8) {
  size_t width = 0;
  for (char c : utf8) {
    // Continuation bytes are skipped, so C3 A9 counts as one column.
    if ((static_cast<std::uint8_t>(c) & 0xC0) != 0x80) ++width;
  }
  return width;
}

}  // namespace zelcfg
