// The character-set table. Its order matters: the first matching row wins both ways, so
// 1252 is named US-ASCII and the second ISO-8859-1 and ISO-2022-JP rows only name code pages.
#include "pim/charset_table.h"

#include "pim/osif_text.h"

// Translates between charset names and Windows code pages by scanning one constant array from the
// top, once by name and once by number. Rows that share a code page act as aliases for the name
// lookup, while the reverse lookup yields just the topmost of them: SHIFT_JIS and SJIS both give
// 932, but 932 gives SHIFT-JIS back.
const tCharsetEntry g_Charset[CHARSET_TABLE_ROWS] = {
    {"UTF-8", 65001},          {"US-ASCII", 1252},       {"SHIFT-JIS", 932},       {"SHIFT_JIS", 932},
    {"SJIS", 932},             {"BIG5", 950},            {"UTF-7", 65000},         {"DIN_66003", 20106},
    {"NS_4551-1", 20108},      {"SEN_850200_B", 20107},  {"_AUTODETECT", 50932},   {"_AUTODETECT_KR", 50949},
    {"CSISO2022JP", 50221},    {"EUC-KR", 51949},        {"GB2312", 936},          {"HZ-GB-2312", 52936},
    {"IBM852", 852},           {"IBM866", 866},          {"IRV", 20105},           {"ISO-2022-JP", 50220},
    {"ISO-2022-JP", 50222},    {"ISO-2022-KR", 50225},   {"ISO-8859-1", 1252},     {"ISO-8859-1", 28591},
    {"ISO-8859-2", 28592},     {"ISO-8859-3", 28593},    {"ISO-8859-4", 28594},    {"ISO-8859-5", 28595},
    {"ISO-8859-6", 28596},     {"ISO-8859-7", 28597},    {"ISO-8859-8", 28598},    {"ISO-8859-9", 28599},
    {"ISO-8859-15", 28605},    {"KOI8-R", 20866},        {"KS_C_5601", 949},       {"KS_C_5601-1987", 949},
    {"WINDOWS-1250", 1250},    {"WINDOWS-1251", 1251},   {"WINDOWS-1252", 1252},   {"WINDOWS-1253", 1253},
    {"WINDOWS-1254", 1254},    {"WINDOWS-1255", 1255},   {"WINDOWS-1256", 1256},   {"WINDOWS-1257", 1257},
    {"WINDOWS-1258", 1258},    {"WINDOWS-874", 874},     {"X-EUC", 51932},         {"EUC-JP", 51932},
};

// Null, empty and unknown names share the result 0, so a caller has one value to test.
UINT CharsetToCodePage(const char* name) {
  if (name == nullptr || *name == '\0') return 0;
  for (const tCharsetEntry& row : g_Charset)
    if (EqualsNoCase(name, row.pszName)) return row.uCodePage;
  return 0;
}

// The result points at a string literal of the table, so it stays valid and must not be freed.
const char* CodePageToCharset(UINT codePage) {
  for (const tCharsetEntry& row : g_Charset)
    if (row.uCodePage == codePage) return row.pszName;
  return nullptr;
}
