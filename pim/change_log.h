// The change log of object identifiers: one "type:counter:timestamp:LUID" line per change,
// appended, read back entry by entry, searched by LUID, and cut to its newest lines.
#pragma once

#include <cstdio>

#include "platform/base/win_types.h"

inline constexpr size_t OSIF_CL_LINE_CHARS = 544;
inline constexpr size_t OSIF_CL_COUNTER_CHARS = 10;
inline constexpr size_t OSIF_CL_TIMESTAMP_CHARS = 18;
inline constexpr size_t OSIF_CL_LUID_CHARS = 512;
// The lines a purge keeps.
inline constexpr size_t OSIF_CL_KEPT_LINES = 250;

// Results of OSIF_ReadClEntry.
inline constexpr int OSIF_CL_READ_OK = 0;
inline constexpr int OSIF_CL_READ_FAILED = 1;
inline constexpr int OSIF_CL_END = 5;
inline constexpr int OSIF_CL_MALFORMED = 20;

struct tagClEntry {
  char cType;  // 'M' modified, 'H' or 'D' deleted
  DWORD dwCounter;
  char szTimeStamp[OSIF_CL_TIMESTAMP_CHARS + 1];
  char szLuid[OSIF_CL_LUID_CHARS + 1];
};

// Appends the entry at the end of the file; nonzero when it could not be written.
int OSIF_WriteClEntry(FILE* file, const tagClEntry* entry);
// Reads the next entry (the record is cleared first): 0, 5 at the end of the file, 1 when the
// file cannot be read, 20 for a malformed line (the line is consumed, so reading can go on).
int OSIF_ReadClEntry(FILE* file, tagClEntry* entry);
// 1 when an entry from the current position on has the entry's LUID, else 0 (also when a line
// is malformed); the position is restored either way.
int OSIF_FindClEntry(FILE* file, const tagClEntry* entry);
// Keeps the last 250 lines of the log, written to "temp_change.log" in the folder and renamed
// over the log when whole. 0 when done or nothing to do; 1 when the log cannot be opened, the
// copy cannot be written or renamed (the log is then unchanged). *purged, when given, gets the
// number of lines dropped.
int OSIF_CLPurge(LPCWSTR logPath, LPCWSTR folder, size_t* purged = nullptr);
