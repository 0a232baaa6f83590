// One-pass decoding of listed names: "&amp;lt;" is the text "&lt;", never "<".
#include "ftp/display_name.h"

namespace {

// Turns a listed name into display text by walking it once from left to right. DecodeXmlName
// copies ordinary characters, tries the named entities at each ampersand, then
// DecodeNumericCharRef, and steps over the units consumed. Decoded characters go to out and are
// not read again, so they cannot form a new reference.
struct NamedEntity {
  std::u16string_view text;
  WCHAR ch;
};
constexpr NamedEntity kEntities[] = {
    {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''},
};

int DigitValue(WCHAR c, bool hex) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (!hex) return -1;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The characters an XML document may hold.
bool IsXmlChar(DWORD cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

}  // namespace

size_t DecodeNumericCharRef(std::u16string_view text, WString& out) {
  if (text.size() < 4 || text[0] != u'&' || text[1] != u'#') return 0;
  const bool hex = text[2] == u'x';
  const size_t first = hex ? 3 : 2;
  // These limits keep value at or below 0xFFFFFF or 9999999, so the arithmetic cannot overflow a
  // DWORD.
  const size_t maxDigits = hex ? 6 : 7;
  DWORD value = 0;
  size_t i = first;
  for (; i < text.size() && i - first < maxDigits; ++i) {
    const int d = DigitValue(text[i], hex);
    if (d < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<DWORD>(d);
  }
  // One digit too many also fails here, because the unit at i is then a digit and not the
  // semicolon.
  if (i == first || i >= text.size() || text[i] != u';' || !IsXmlChar(value)) return 0;
  if (value > 0xFFFF) {
    // U+1F600 leaves 0xF600: its upper bits 0x3D give 0xD83D and its low ten bits 0x200 give
    // 0xDE00.
    value -= 0x10000;
    out.push_back(static_cast<WCHAR>(0xD800 + (value >> 10)));
    out.push_back(static_cast<WCHAR>(0xDC00 + (value & 0x3FF)));
  } else {
    out.push_back(static_cast<WCHAR>(value));
  }
  return i + 1;
}

UINT DecodeXmlName(std::u16string_view raw, WString& out) {
  out.clear();
  out.reserve(raw.size());
  UINT nReplaced = 0;
  size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] != u'&') {
      out.push_back(raw[i++]);
      continue;
    }
    const std::u16string_view rest = raw.substr(i);
    size_t used = 0;
    for (const NamedEntity& e : kEntities) {
      if (rest.starts_with(e.text)) {
        out.push_back(e.ch);
        used = e.text.size();
        break;
      }
    }
    if (used == 0) used = DecodeNumericCharRef(rest, out);
    if (used == 0) {
      // Only the ampersand is copied; the units after it are scanned as usual.
      out.push_back(raw[i++]);
      continue;
    }
    ++nReplaced;
    i += used;
  }
  return nReplaced;
}
