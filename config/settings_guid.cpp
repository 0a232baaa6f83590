// Hexadecimal, GUID and base-UUID conversions.
#include "config/settings_guid.h"

#include <cstdio>

namespace {

// A digit is its value; anything else is read as a letter, 'A' = 10 (upper-cased first).
// The arithmetic is modulo 256, so text that is not hexadecimal gives defined, if useless, bytes.
unsigned NibbleOf(WCHAR c) {
  if (c >= u'0' && c <= u'9') return static_cast<unsigned>(c - u'0');
  const WCHAR upper = (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - u'a' + u'A') : c;
  return static_cast<unsigned>(upper) - u'A' + 10u;
}

DWORD ReadBigEndian(const BYTE* pb, int count) {
  DWORD value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | pb[i];
  return value;
}

// Parses count bytes of text in reading order (most significant first).
void ParseHexField(LPCWSTR szHex, int count, BYTE* pbOut) {
  BYTE reversed[4] = {};
  HexToBytes(szHex, count, reversed);
  for (int i = 0; i < count; ++i) pbOut[i] = reversed[count - 1 - i];
}

}  // namespace

int HexToBytes(LPCWSTR szHex, int nCount, BYTE* pbOut) {
  if (nCount < 1 || szHex == nullptr || pbOut == nullptr) return 0;
  int written = 0;
  for (int i = 0; i < nCount; ++i) {
    const WCHAR high = szHex[2 * i];
    if (high == 0) break;
    const WCHAR low = szHex[2 * i + 1];
    unsigned value = NibbleOf(high) << 4;
    if (low != 0) value += NibbleOf(low);
    pbOut[nCount - 1 - i] = static_cast<BYTE>(value & 0xFF);
    ++written;
    if (low == 0) break;
  }
  return written;
}

void StringToGuid(GUID* pGuid, LPCWSTR szText) {
  if (pGuid == nullptr || szText == nullptr) return;
  // Every position up to 37 must exist before the fixed characters are tested.
  for (int i = 0; i < 38; ++i)
    if (szText[i] == 0) return;
  if (szText[0] != u'{' || szText[9] != u'-' || szText[14] != u'-' || szText[19] != u'-' || szText[24] != u'-' ||
      szText[37] != u'}')
    return;
  BYTE data1[4];
  BYTE data2[2];
  BYTE data3[2];
  ParseHexField(szText + 1, 4, data1);
  ParseHexField(szText + 10, 2, data2);
  ParseHexField(szText + 15, 2, data3);
  static constexpr int kData4Positions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  GUID parsed{};
  parsed.Data1 = ReadBigEndian(data1, 4);
  parsed.Data2 = static_cast<WORD>(ReadBigEndian(data2, 2));
  parsed.Data3 = static_cast<WORD>(ReadBigEndian(data3, 2));
  for (int i = 0; i < 8; ++i) HexToBytes(szText + kData4Positions[i], 1, &parsed.Data4[i]);
  *pGuid = parsed;
}

bool GuidToString(const GUID& guid, WCHAR* szOut, size_t cchOut) {
  if (szOut == nullptr || cchOut < GUID_TEXT_CHARS) return false;
  char narrow[GUID_TEXT_CHARS + 1];
  std::snprintf(narrow, sizeof(narrow), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
                static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  for (size_t i = 0; i < GUID_TEXT_CHARS; ++i) szOut[i] = static_cast<WCHAR>(narrow[i]);
  return true;
}

WORD Uuid16ToGuid(WORD wUuid16, GUID* pGuid) {
  if (pGuid != nullptr) *pGuid = GUID{wUuid16, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
  return wUuid16;
}
