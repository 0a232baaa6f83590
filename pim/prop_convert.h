// Property values to and from wide text (what the public objects show), UTF-8 and the raw
// narrow text. Value indexes count from 0; conversions never fail towards the caller: missing
// input gives empty text, and nothing is stored when memory runs out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pim/osif_types.h"

// Encoding bit of BSTRtoProp: quoted-printable when that changes the text.
inline constexpr DWORD OSIF_ENCODE_QUOTED_PRINTABLE = 0x1;

// The value decoded (quoted-printable, its code page, the vCard escapes); the code page used
// is stored in the property.
void PropToBSTR(tagProp* pProp, size_t idx, WString* out);
WString PropToSTR(tagProp* pProp, size_t idx);
// The value as UTF-8 bytes (its raw text when it cannot be converted).
std::string PropToUTF8(tagProp* pProp, size_t idx);
// Copies the raw text: 0, 1 when empty (out empty), 11 when it does not fit nSize characters.
int osif_GetProp(tagProp* pProp, size_t idx, char* pszProp, size_t nSize);

// Stores the text as value idx: escaped, in the property's code page, else 1252 for plain
// ASCII, else the outgoing default (adding its CHARSET parameter).
void BSTRtoProp(std::u16string_view bstrIn, tagProp* pProp, DWORD encoding, size_t idx);
inline void STRtoProp(std::u16string_view strIn, tagProp* pProp, DWORD encoding, size_t idx) {
  BSTRtoProp(strIn, pProp, encoding, idx);
}
void UTF8toProp(std::string_view utf8In, tagProp* pProp, DWORD encoding, size_t idx);

// The text of value idx, or none.
const char* PropValueText(const tagProp* pProp, size_t idx);
