// Hex dumps for the trace.
#include "pim/hex_dump.h"

#include <cstdio>
#include <cstring>

#include "pim/osif_log.h"

namespace {
constexpr size_t kBytesPerLine = 16;
// Tested as an unsigned byte: the C classification of a negative char is undefined.
bool IsPrintable(BYTE b) { return b >= 0x20 && b <= 0x7E; }
}  // namespace

int HexDumpLine(const char* prefix, const BYTE* data, size_t count, char* out, size_t outSize) {
  if (prefix == nullptr) prefix = "";
  const size_t prefixChars = std::strlen(prefix);
  if (out == nullptr || prefixChars > OSIF_HEX_PREFIX_CHARS) return -1;
  // The room needed is the prefix, 48 characters of hex columns, two blanks, 16 characters of text
  // and the terminator, so a 7-character prefix needs 74 bytes. The writes below rely on this
  // check and do not test the room again.
  if (outSize < prefixChars + kBytesPerLine * 3 + 2 + kBytesPerLine + 1) return -1;
  const size_t shown = data == nullptr ? 0 : (count < kBytesPerLine ? count : kBytesPerLine);
  char* cursor = out;
  std::memcpy(cursor, prefix, prefixChars);
  cursor += prefixChars;
  for (size_t i = 0; i < kBytesPerLine; ++i) {
    // Each call writes three characters and a terminator, which the next column or the blanks
    // after the loop overwrite.
    if (i < shown)
      std::snprintf(cursor, 4, "%02X ", data[i]);
    else
      std::memcpy(cursor, "   ", 3);
    cursor += 3;
  }
  *cursor++ = ' ';
  *cursor++ = ' ';
  for (size_t i = 0; i < kBytesPerLine; ++i)
    *cursor++ = i >= shown ? ' ' : IsPrintable(data[i]) ? static_cast<char>(data[i]) : '.';
  *cursor = '\0';
  return static_cast<int>(shown);
}

void HexDump(const char* prefix, const BYTE* data, size_t size) {
  if (prefix == nullptr) prefix = "";
  for (size_t offset = 0; offset < size; offset += kBytesPerLine) {
    char head[OSIF_HEX_LINE_CHARS];
    // The offset has at least four hex digits, so "0010:  " takes 7 characters and leaves at most
    // 188 for the caller's prefix. A longer head makes HexDumpLine return -1, which ends the dump.
    std::snprintf(head, sizeof(head), "%s%04X:  ", prefix, static_cast<unsigned>(offset));
    char line[OSIF_HEX_LINE_CHARS];
    // The whole remainder is passed and HexDumpLine caps it at 16: 20 bytes give a line of 16 at
    // 0000 and one of 4 at 0010. Null data shows 0 bytes, so nothing is logged.
    if (HexDumpLine(head, data + offset, size - offset, line, sizeof(line)) <= 0) return;
    // The line goes through "%s" because the dumped text may itself hold percent signs.
    OSIF_Log(OSIF_LOG_WARNING, "%s", line);
  }
}

void DumpObjectHeader(int storeId) {
  OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Dumping contents of vObject");
  OSIF_Log(OSIF_LOG_WARNING, "       Object Type: %02x", static_cast<unsigned>(storeId));
}
