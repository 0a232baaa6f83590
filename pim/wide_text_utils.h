// Small wide-text utilities of the PIM layer: path expansion, file names from object names,
// replacing and removing text, and comparing wide with narrow text.
#pragma once

#include <string>
#include <string_view>

#include "core/bt_utils.h"
#include "platform/base/win_types.h"

// %NAME% references expanded as the common utilities expand them: 1, or 0 with out empty.
inline int ExpandPath(LPCWSTR pszInpath, LPWSTR pszOutpath, size_t cchOutpath) {
  return CBtUtils::ExpandPath(pszInpath, pszOutpath, cchOutpath);
}

// Every character below 0x20 and every < > : " / \ | ? * becomes a blank.
void MakeValidFileName(WString* name);
// Replaces every occurrence of find (nothing for an empty find).
void Replace(WString* text, std::u16string_view find, std::u16string_view replacement);
// Removes every carriage return, line feed, tab and blank.
void RemoveWhitespace(WString* text);
// The narrow text widened with the ANSI code page, compared with the wide one: -1, 0 or 1.
int CompareTCHAR(std::u16string_view wide, const char* narrow);
