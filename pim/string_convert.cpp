// String and content conversions.
#include "pim/string_convert.h"

#include <new>
#include <string>

#include "pim/charset_table.h"
#include "pim/code_pages.h"
#include "pim/object_release.h"
#include "pim/osif_alloc.h"
#include "pim/prop_list.h"
#include "pim/value_text.h"
#include "platform/text/code_page.h"

// Converts between the narrow texts of records and UTF-16. Reading undoes the byte-level encoding
// first, then picks a code page and decodes; writing a text part picks the code page first,
// because both the charset label and the bytes depend on it. Conversions to wide text clear the
// output up front, so missing or empty input and a failed allocation leave it empty.
void StringToBSTR(tagString* pString, WString* out) {
  if (out == nullptr) return;
  out->clear();
  if (pString == nullptr || pString->pszText == nullptr || *pString->pszText == '\0') return;
  try {
    const std::string bytes = DecodeValueBytes(pString->pszText, false);
    WString text =
        DecodeNarrowText(bytes, IncomingCodePageFor(bytes, "OSIF:  no registry setting, check display/OS locale 2"));
    // Done on the decoded text, because in some double-byte code pages, such as 932, the byte of a
    // backslash can be the second half of a character.
    RemoveBackslashes(&text);
    *out = std::move(text);
  } catch (const std::bad_alloc&) {
    out->clear();
  }
}

WString StringToSTR(tagString* pString) {
  WString text;
  StringToBSTR(pString, &text);
  return text;
}

void BSTRtoString(std::u16string_view bstrIn, tagString* pString) {
  if (pString == nullptr) return;
  try {
    const std::string narrow = zel::text::WideToAnsi(EscapeValueText(bstrIn));
    // The new text is complete before the node is touched, so running out of memory here keeps the
    // old value.
    char* text = OSIF_StrNDup(narrow.data(), narrow.size());
    if (text != nullptr) SetStringValue(&pString->pszText, text);
  } catch (const std::bad_alloc&) {
  }
}

void ContentToBSTR(tagContent* pContent, WString* out) {
  if (out == nullptr) return;
  out->clear();
  if (pContent == nullptr || pContent->pBody == nullptr) return;
  const tagString* valueNode = pContent->pBody->pValues;
  if (valueNode == nullptr || valueNode->pszText == nullptr || *valueNode->pszText == '\0') return;
  try {
    const std::string bytes =
        DecodeValueBytes(valueNode->pszText, (pContent->dwFlags & OSIF_PROP_QUOTED_PRINTABLE) != 0);
    // A code page found in the content type wins; 0 leaves the choice to IncomingCodePageFor,
    // which looks at the decoded bytes.
    UINT codePage = ContentTypeCodePage(pContent->pContentType);
    if (codePage == 0) codePage = IncomingCodePageFor(bytes, "OSIF:  no registry setting, check display/OS locale");
    *out = DecodeNarrowText(bytes, codePage);
  } catch (const std::bad_alloc&) {
    out->clear();
  }
}

WString ContentToSTR(tagContent* pContent) {
  WString text;
  ContentToBSTR(pContent, &text);
  return text;
}

namespace {

// Replaces a list with one node holding a copy of the text.
void SetSingleString(tagString** list, const std::string& text) {
  FreeStringList(*list);
  *list = nullptr;
  // Copied before the node is made, so a failed copy leaves an empty list and not a node without
  // text.
  char* copy = OSIF_StrNDup(text.data(), text.size());
  if (copy == nullptr) return;
  tagString* node = NewString(list);
  if (node == nullptr) {
    OSIF_Free(copy);
    return;
  }
  node->pszText = copy;
}

}  // namespace

void BSTRtoContent(std::u16string_view bstrIn, tagContent* pContent, bool bIsHTML) {
  if (pContent == nullptr) return;
  try {
    // Chosen once for both the charset label and the encoding of the text, so that the two agree.
    const UINT codePage = OutgoingCodePageFor(bstrIn, nullptr);
    std::string contentType = bIsHTML ? "text/html" : "text/plain";
    if (const char* charset = CodePageToCharset(codePage)) {
      contentType += std::string("; charset=\"") + charset + "\"";
      pContent->dwFlags |= OSIF_PROP_CHARSET;
    }
    SetSingleString(&pContent->pContentType, contentType);

    std::string narrow = EncodeWideText(bstrIn, codePage);
    // Changes narrow in place. Only a text that was changed gets the flag that makes ContentToBSTR
    // undo the encoding.
    if (EncodeQuotedPrintableIfChanged(&narrow)) {
      SetSingleString(&pContent->pTransferEncoding, "quoted-printable");
      pContent->dwFlags |= OSIF_PROP_QUOTED_PRINTABLE;
    }
    FreeProp(pContent->pBody);
    // AppendProp starts from this pointer, so it must not refer to the freed body. Starting empty
    // also makes the text value 0, the one ContentToBSTR reads.
    pContent->pBody = nullptr;
    tagProp* body = AppendProp(&pContent->pBody);
    if (body != nullptr) AddPropValue(body, OSIF_StrNDup(narrow.data(), narrow.size()), 0);
  } catch (const std::bad_alloc&) {
  }
}

void FileToContent(LPCWSTR pszFilename, tagContent* pContent, LPCWSTR pszName) {
  if (pContent == nullptr || pszFilename == nullptr) return;
  try {
    std::string contentType = "text/plain; charset=US-ASCII; name=\"";
    if (pszName != nullptr) contentType += zel::text::WideToAnsi(pszName);
    contentType += "\"";
    SetSingleString(&pContent->pContentType, contentType);
    SetSingleString(&pContent->pTransferEncoding, "base64");
    // Assigned and not or-ed, so that a quoted-printable flag of the earlier content does not
    // outlive it.
    pContent->dwFlags = OSIF_PROP_BASE64 | OSIF_PROP_CHARSET;
    FreeProp(pContent->pBody);
    pContent->pBody = nullptr;
    FileToProp(pszFilename, AppendProp(&pContent->pBody));
  } catch (const std::bad_alloc&) {
  }
}
