// tagString texts and message content parts to and from wide text.
#pragma once

#include <string_view>

#include "pim/osif_types.h"

// The text decoded in the incoming default code page, backslashes removed.
void StringToBSTR(tagString* pString, WString* out);
WString StringToSTR(tagString* pString);
// Replaces the node's text with the escaped text in the ANSI code page.
void BSTRtoString(std::u16string_view bstrIn, tagString* pString);
inline void STRtoString(std::u16string_view strIn, tagString* pString) { BSTRtoString(strIn, pString); }

// Value 0 of the content's body, decoded by the content's encoding and charset.
void ContentToBSTR(tagContent* pContent, WString* out);
WString ContentToSTR(tagContent* pContent);
// Makes the content a text part: its type with the charset of the code page chosen for the
// text, quoted-printable when that changes the text, the text as the body's value 0.
void BSTRtoContent(std::u16string_view bstrIn, tagContent* pContent, bool bIsHTML);
inline void STRtoContent(std::u16string_view strIn, tagContent* pContent, bool bIsHTML) {
  BSTRtoContent(strIn, pContent, bIsHTML);
}
// Makes the content a BASE64 part carried by the file (the body property owns the file).
void FileToContent(LPCWSTR pszFilename, tagContent* pContent, LPCWSTR pszName);
