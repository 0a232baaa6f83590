// UTF-8 <-> UTF-16 by hand: small, exact, and independent of the process locale.
#include "platform/text/utf.h"

namespace zel::text {

namespace {
constexpr char16_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Well-formed sequences by lead byte: how many continuation bytes follow, and the range the
// first of them must fall in (the others are always 80..BF). Narrowing the second byte is what
// rules out overlong forms, surrogates and values past U+10FFFF.
struct LeadRule {
  int extra;
  unsigned char secondLow;
  unsigned char secondHigh;
};

LeadRule RuleFor(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {-1, 0, 0};  // 80..C1 and F5..FF never start a sequence: each is replaced alone
}
}  // namespace

std::u16string Utf8ToUtf16(std::string_view s, bool* illFormed) {
  std::u16string out;
  out.reserve(s.size());
  bool bad = false;
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    const LeadRule rule = RuleFor(b0);
    if (rule.extra < 0) {
      out.push_back(kReplacement);
      bad = true;
      ++i;
      continue;
    }
    char32_t cp = b0 & (0x3F >> rule.extra);
    size_t j = i + 1;
    int done = 0;
    for (; done < rule.extra && j < s.size(); ++done, ++j) {
      const auto b = static_cast<unsigned char>(s[j]);
      const unsigned char low = done == 0 ? rule.secondLow : 0x80;
      const unsigned char high = done == 0 ? rule.secondHigh : 0xBF;
      if (b < low || b > high) break;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (done < rule.extra) {
      // The bytes taken so far are one maximal ill-formed subpart; resume at the one that broke it.
      out.push_back(kReplacement);
      bad = true;
      i = j;
      continue;
    }
    AppendUtf16(out, cp);
    i = j;
  }
  if (illFormed) *illFormed = bad;
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s, bool* illFormed) {
  std::string out;
  out.reserve(s.size());
  bool bad = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
      bad = true;
    }
    AppendUtf8(out, c);
  }
  if (illFormed) *illFormed = bad;
  return out;
}

size_t WideLength(const WCHAR* s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

}  // namespace zel::text
