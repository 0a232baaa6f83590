// Shared steps of the value conversions.
#include "pim/value_text.h"

#include <cstring>

#include "pim/charset_table.h"
#include "pim/code_pages.h"
#include "pim/osif_log.h"
#include "pim/osif_text.h"
#include "pim/prop_list.h"
#include "pim/quoted_printable.h"
#include "platform/text/code_page.h"

namespace {
// Turns stored property values into raw bytes and cleaned wide text, and prepares new text for
// storing. Decoding works on bytes and backslash handling on wide text, so the code page has to be
// known in between; it can come from the CHARSET parameter, from a content type or from the
// incoming default. In the other direction the text is escaped, given a code page and, where
// needed, quoted-printable encoded. The functions keep no state between calls.
constexpr size_t kCharsetNameChars = 260;
}

std::string DecodeValueBytes(const char* value, bool quotedPrintable) {
  if (value == nullptr) return {};
  if (quotedPrintable) {
    // The first call, without a buffer, only measures. The string gets one spare byte for the
    // terminator and is cut back after the second call, so the terminator does not count as data.
    const size_t length = QuotedPrintableToChar(value, nullptr, 0);
    std::string bytes(length + 1, '\0');
    QuotedPrintableToChar(value, bytes.data(), bytes.size());
    bytes.resize(length);
    return bytes;
  }
  std::string bytes;
  bytes.reserve(std::strlen(value));
  for (const char* p = value; *p != '\0';) {
    // Only this exact sequence is decoded here: "a=0D=0Ab" becomes a, CR, LF, b, while a lone
    // "=0D" is copied unchanged.
    if (std::strncmp(p, "=0D=0A", 6) == 0) {
      bytes += "\r\n";
      p += 6;
    } else {
      bytes += *p++;
    }
  }
  return bytes;
}

UINT CharsetParamCodePage(tagString* params) {
  tagString* node = FindString(params, "CHARSET");
  if (node == nullptr) return 0;
  char name[kCharsetNameChars + 1];
  GetStringValue(node->pszText, name, sizeof(name));
  return CharsetToCodePage(name);
}

UINT ContentTypeCodePage(tagString* contentType) {
  for (tagString* node = contentType; node != nullptr; node = node->pNext) {
    // The value after "charset=" itself: a content type carries other parameters before it.
    const char* p = FindNoCase(node->pszText, "charset=");
    // The first node that has a charset decides, even when its name turns out to be unknown.
    if (p == nullptr) continue;
    p += 8;
    const bool quoted = *p == '"';
    if (quoted) ++p;
    char name[kCharsetNameChars + 1];
    size_t n = 0;
    for (; *p != '\0' && n < kCharsetNameChars; ++p) {
      // A quoted name may contain blanks and semicolons; an unquoted one ends at them.
      if (quoted ? *p == '"' : (*p == ' ' || *p == ';' || *p == '\t')) break;
      name[n++] = *p;
    }
    name[n] = '\0';
    return CharsetToCodePage(name);
  }
  return 0;
}

UINT IncomingCodePageFor(std::string_view bytes, const char* westernMessage) {
  const UINT codePage = GetIncomingDefaultCodePage();
  if (codePage != OSIF_CP_WESTERN) return codePage;
  if (westernMessage != nullptr) OSIF_Log(OSIF_LOG_WARNING, "%s", westernMessage);
  return IsItShiftJIS1(bytes.data(), bytes.size()) ? OSIF_CP_SHIFT_JIS : codePage;
}

void UnescapeValueText(WString* text) {
  if (text->find(u'\\') == WString::npos) return;
  WString out;
  out.reserve(text->size());
  for (size_t i = 0; i < text->size(); ++i) {
    const WCHAR c = (*text)[i];
    if (c != u'\\') {
      out += c;
      continue;
    }
    // A final backslash has no character to escape, so it is dropped.
    if (i + 1 == text->size()) break;
    const WCHAR next = (*text)[++i];
    if (next == u'n' || next == u'N')
      out += u"\r\n";
    else
      out += next;
  }
  *text = std::move(out);
}

void RemoveBackslashes(WString* text) {
  if (text->find(u'\\') == WString::npos) return;
  WString out;
  out.reserve(text->size());
  for (size_t i = 0; i < text->size(); ++i) {
    if ((*text)[i] == u'\\') {
      // Of two backslashes in a row the second is kept as text. "\n" leaves just "n" here, not a
      // line break.
      if (++i == text->size()) break;
    }
    out += (*text)[i];
  }
  *text = std::move(out);
}

WString EscapeValueText(std::u16string_view text) {
  WString out;
  out.reserve(text.size() + 8);
  for (WCHAR c : text) {
    // "a;b\c" becomes "a\;b\\c"; line breaks pass through unescaped.
    if (c == u'\\' || c == u';') out += u'\\';
    out += c;
  }
  return out;
}

UINT OutgoingCodePageFor(std::u16string_view text, const char** charset) {
  const char* name = nullptr;
  bool plainAscii = true;
  for (WCHAR c : text) plainAscii = plainAscii && c <= 0x7F;
  UINT codePage = OSIF_CP_WESTERN;
  // ASCII text also takes the outgoing default when the system lacks the Western code page.
  if (!plainAscii || !IsValidCodePage(OSIF_CP_WESTERN)) {
    codePage = GetOutgoingDefaultCodePage();
    name = GetOutgoingCHARSET();
    if (codePage == 0 || !IsValidCodePage(codePage)) {
      codePage = OSIF_CP_UTF8;
      name = "UTF-8";
    }
  }
  if (charset != nullptr) *charset = name;
  return codePage;
}

bool EncodeQuotedPrintableIfChanged(std::string* text) {
  const size_t encodedLength = CharToQuotedPrintable(text->c_str(), nullptr, 0);
  // An encoded character takes more room than a plain one, so equal length means nothing needed
  // encoding.
  if (encodedLength == text->size()) return false;
  std::string encoded(encodedLength + 1, '\0');
  CharToQuotedPrintable(text->c_str(), encoded.data(), encoded.size());
  encoded.resize(encodedLength);
  *text = std::move(encoded);
  return true;
}
