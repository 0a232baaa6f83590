// Hex dumps of bytes and of a record's header for the trace.
#pragma once

#include <cstddef>

#include "platform/base/win_types.h"

// The longest prefix a dump line takes, and the room a line needs with it.
inline constexpr size_t OSIF_HEX_PREFIX_CHARS = 195;
inline constexpr size_t OSIF_HEX_LINE_CHARS = OSIF_HEX_PREFIX_CHARS + 16 * 3 + 2 + 16 + 1;

// One line: the prefix, "%02X " for each of up to 16 bytes (three blanks past the end), two
// blanks, then each byte when printable (0x20-0x7E), "." otherwise, a blank past the end.
// Returns the bytes shown; -1 without out, with a prefix over 195 characters, or when outSize
// is smaller than the line needs.
int HexDumpLine(const char* prefix, const BYTE* data, size_t count, char* out, size_t outSize);
// Every 16-byte block as "<prefix><offset>:  <line>" to the trace (level 4); stops early at a
// line that shows no byte.
void HexDump(const char* prefix, const BYTE* data, size_t size);
// The header lines of a record's dump with its store id (level 4).
void DumpObjectHeader(int storeId);
