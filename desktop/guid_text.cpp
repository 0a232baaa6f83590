// GUID text in both directions, read as the formatted scan of that format reads it: each field
// takes up to its width of hex digits, and every literal must match.
#include "desktop/guid_text.h"

#include <cstring>

#include "platform/text/format.h"

namespace {

int HexValue(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

class Scanner {
 public:
  explicit Scanner(LPCWSTR text) : m_at(text) {}
  bool Literal(WCHAR c) {
    if (*m_at != c) return false;
    ++m_at;
    return true;
  }
  // One to width hex digits.
  bool Hex(int width, unsigned long long* value) {
    unsigned long long v = 0;
    int n = 0;
    for (; n < width && HexValue(*m_at) >= 0; ++n, ++m_at) v = (v << 4) | static_cast<unsigned>(HexValue(*m_at));
    *value = v;
    return n > 0;
  }

 private:
  LPCWSTR m_at;
};

bool Parse(LPCWSTR text, GUID* out) {
  Scanner s(text);
  unsigned long long v = 0;
  GUID g{};
  if (!s.Literal(u'{') || !s.Hex(8, &v)) return false;
  g.Data1 = static_cast<DWORD>(v);
  if (!s.Literal(u'-') || !s.Hex(4, &v)) return false;
  g.Data2 = static_cast<WORD>(v);
  if (!s.Literal(u'-') || !s.Hex(4, &v)) return false;
  g.Data3 = static_cast<WORD>(v);
  if (!s.Literal(u'-')) return false;
  for (int i = 0; i < 8; ++i) {
    if (i == 2 && !s.Literal(u'-')) return false;
    if (!s.Hex(2, &v)) return false;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  *out = g;
  return true;
}

}  // namespace

CGuidStr::CGuidStr(const GUID& guid) : m_guid(guid) {
  const std::u16string text =
      zel::text::FormatW(u"{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", guid.Data1, guid.Data2, guid.Data3,
                         guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                         guid.Data4[6], guid.Data4[7]);
  std::memcpy(m_szText, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
}

CGuidStr::CGuidStr(LPCWSTR szText) {
  if (szText == nullptr) return;
  size_t n = 0;
  while (n < kTextChars - 1 && szText[n] != 0) ++n;
  std::memcpy(m_szText, szText, n * sizeof(WCHAR));
  m_szText[n] = 0;
  if (!Parse(m_szText, &m_guid)) m_guid = GUID{};
}
