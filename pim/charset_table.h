// Character-set names of the PIM formats and the Windows code pages they stand for.
#pragma once

#include "platform/base/win_types.h"

struct tCharsetEntry {
  const char* pszName;
  UINT uCodePage;
};
inline constexpr size_t CHARSET_TABLE_ROWS = 48;
extern const tCharsetEntry g_Charset[CHARSET_TABLE_ROWS];

// The code page of the first row whose name matches (in any letter case); 0 when none does.
UINT CharsetToCodePage(const char* name);
// The name of the first row with the code page; none when no row has it.
const char* CodePageToCharset(UINT codePage);
