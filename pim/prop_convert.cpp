// Property value conversions.
#include "pim/prop_convert.h"

#include <cstring>
#include <new>

#include "pim/code_pages.h"
#include "pim/osif_alloc.h"
#include "pim/prop_list.h"
#include "pim/utf8_codec.h"
#include "pim/value_text.h"

// Converts single property values between their stored narrow form and wide or UTF-8 text. Reading
// undoes quoted-printable, then the code page, then the escapes; writing applies the same steps in
// reverse. Both directions share uCodePage: once it is set, later conversions of the property use
// it instead of choosing again. PropToUTF8 and UTF8toProp go through the wide forms, while
// osif_GetProp copies the stored text undecoded.
const char* PropValueText(const tagProp* pProp, size_t idx) {
  if (pProp == nullptr) return nullptr;
  const tagString* node = pProp->pValues;
  for (size_t i = 0; node != nullptr && i < idx; ++i) node = node->pNext;
  return node != nullptr ? node->pszText : nullptr;
}

void PropToBSTR(tagProp* pProp, size_t idx, WString* out) {
  if (out == nullptr) return;
  out->clear();
  const char* value = PropValueText(pProp, idx);
  if (value == nullptr || *value == '\0') return;
  try {
    const bool quotedPrintable =
        (pProp->dwFlags & OSIF_PROP_QUOTED_PRINTABLE) != 0 || FindString(pProp->pParams, "QUOTED-PRINTABLE") != nullptr;
    const std::string bytes = DecodeValueBytes(value, quotedPrintable);
    UINT codePage = pProp->uCodePage;
    // The code page is settled in order: one stored earlier, the CHARSET parameter, then a choice
    // made from the bytes. The bytes must already be free of quoted-printable for that choice.
    if (codePage == 0 && (pProp->dwFlags & OSIF_PROP_CHARSET) != 0) codePage = CharsetParamCodePage(pProp->pParams);
    if (codePage == 0) codePage = IncomingCodePageFor(bytes, nullptr);
    WString text = DecodeNarrowText(bytes, codePage);
    // Unescaping waits for wide text, because in some double-byte code pages a trail byte has the
    // value of a backslash.
    UnescapeValueText(&text);
    // Stored after the decoding has succeeded, so running out of memory earlier leaves the
    // property unchanged.
    pProp->uCodePage = codePage;
    *out = std::move(text);
  } catch (const std::bad_alloc&) {
    out->clear();
  }
}

WString PropToSTR(tagProp* pProp, size_t idx) {
  WString text;
  PropToBSTR(pProp, idx, &text);
  return text;
}

std::string PropToUTF8(tagProp* pProp, size_t idx) {
  try {
    const WString text = PropToSTR(pProp, idx);
    // A UTF-16 unit needs at most 3 bytes in UTF-8, so 4 per unit plus the terminator is enough.
    std::string utf8(text.size() * 4 + 1, '\0');
    const int written = WideCharToUTF8(text.data(), static_cast<int>(text.size()), utf8.data(),
                                       static_cast<int>(utf8.size()));
    if (written <= 0) {
      const char* raw = PropValueText(pProp, idx);
      return raw != nullptr ? std::string(raw) : std::string();
    }
    // written includes the terminator: one unit that becomes 2 bytes gives 3, and 2 are kept.
    utf8.resize(static_cast<size_t>(written - 1));
    return utf8;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

int osif_GetProp(tagProp* pProp, size_t idx, char* pszProp, size_t nSize) {
  if (pszProp != nullptr && nSize > 0) pszProp[0] = '\0';
  const char* value = PropValueText(pProp, idx);
  if (value == nullptr || *value == '\0') return 1;
  const size_t length = std::strlen(value);
  // The terminator needs room too: 5 characters require nSize 6.
  if (pszProp == nullptr || length >= nSize) return 11;
  std::memcpy(pszProp, value, length + 1);
  return 0;
}

// Empty input leaves an existing value as it is; it does not clear it.
void BSTRtoProp(std::u16string_view bstrIn, tagProp* pProp, DWORD encoding, size_t idx) {
  if (bstrIn.empty() || pProp == nullptr) return;
  try {
    const WString escaped = EscapeValueText(bstrIn);
    UINT codePage = pProp->uCodePage;
    if (codePage == 0) {
      const char* charset = nullptr;
      codePage = OutgoingCodePageFor(escaped, &charset);
      // Both the flag and the parameter list are checked, so a CHARSET already present is not
      // added twice.
      if (charset != nullptr && (pProp->dwFlags & OSIF_PROP_CHARSET) == 0 &&
          FindString(pProp->pParams, "CHARSET") == nullptr) {
        AddPropParam(pProp, (std::string("CHARSET=") + charset).c_str());
        pProp->dwFlags |= OSIF_PROP_CHARSET;
      }
    }
    std::string narrow = EncodeWideText(escaped, codePage);
    // The encoding call must come before the flag test: a property already flagged still needs
    // this value encoded, just not a second ENCODING parameter.
    if ((encoding & OSIF_ENCODE_QUOTED_PRINTABLE) != 0 && EncodeQuotedPrintableIfChanged(&narrow) &&
        (pProp->dwFlags & OSIF_PROP_QUOTED_PRINTABLE) == 0) {
      AddPropParam(pProp, "ENCODING=QUOTED-PRINTABLE");
      pProp->dwFlags |= OSIF_PROP_QUOTED_PRINTABLE;
    }
    AddPropValue(pProp, OSIF_StrNDup(narrow.data(), narrow.size()), idx);
    // Code page 1252 is not recorded, so a later value with other characters can still choose its
    // own page.
    if (codePage != OSIF_CP_WESTERN) pProp->uCodePage = codePage;
  } catch (const std::bad_alloc&) {
  }
}

void UTF8toProp(std::string_view utf8In, tagProp* pProp, DWORD encoding, size_t idx) {
  try {
    // UTF-8 never takes fewer bytes than UTF-16 units (4 bytes become 2 units), so the byte count
    // is a sufficient size.
    WString wide(utf8In.size(), u'\0');
    wide.resize(static_cast<size_t>(
        UTF8ToWideChar(utf8In.data(), static_cast<int>(utf8In.size()), wide.data(), static_cast<int>(wide.size()))));
    BSTRtoProp(wide, pProp, encoding, idx);
  } catch (const std::bad_alloc&) {
  }
}
