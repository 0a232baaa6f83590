// The change log.
#include "pim/change_log.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "pim/line_reader.h"
#include "pim/osif_alloc.h"
#include "pim/osif_file.h"
#include "pim/osif_log.h"
#include "platform/file/file_ops.h"
#include "platform/file/file_types.h"

namespace {

// Copies the field up to the next unescaped ":" into out (room for the whole line), and tells
// whether it fits the field's limit. Returns the position after the field's ":" or its end.
const char* NextField(const char* cursor, char* out, size_t limit, bool* fits) {
  const char* end = CopyToken(out, OSIF_CL_LINE_CHARS + 1, cursor, ":");
  *fits = std::strlen(out) <= limit;
  return *end == ':' ? end + 1 : end;
}

bool IsChangeType(char c) { return c == 'M' || c == 'H' || c == 'D'; }

// The decimal counter; false when it is not a number of 32 bits.
bool ParseCounter(const char* text, DWORD* out) {
  uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint64_t>(*text - '0');
  if (*text != '\0' || value > UINT32_MAX) return false;
  *out = static_cast<DWORD>(value);
  return true;
}

// Reads the rest of a line longer than the buffer, so that the next read starts on a new line.
void SkipRestOfLine(FILE* file) {
  for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
  }
}

}  // namespace

int OSIF_WriteClEntry(FILE* file, const tagClEntry* entry) {
  if (file == nullptr || entry == nullptr || std::fseek(file, 0, SEEK_END) != 0) return 1;
  // The counter is unsigned: one of 2^31 or more written signed would not read back.
  const int written = std::fprintf(file, "%c:%lu:%s:%s\n", entry->cType, static_cast<unsigned long>(entry->dwCounter),
                                   entry->szTimeStamp, entry->szLuid);
  return (written < 0 || std::fflush(file) != 0) ? 1 : 0;
}

int OSIF_ReadClEntry(FILE* file, tagClEntry* entry) {
  if (file == nullptr || entry == nullptr) return OSIF_CL_READ_FAILED;
  std::memset(entry, 0, sizeof(*entry));
  char line[OSIF_CL_LINE_CHARS + 3];  // the line, its carriage return and line feed, the terminator
  if (std::fgets(line, sizeof(line), file) == nullptr) {
    if (std::feof(file)) return OSIF_CL_END;
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  OSIF_ReadClEntry - error reading Change Log file");
    return OSIF_CL_READ_FAILED;
  }
  if (std::strchr(line, '\n') == nullptr && !std::feof(file)) {
    SkipRestOfLine(file);
    return OSIF_CL_MALFORMED;
  }
  FILE_StripEol(line);
  if (std::strlen(line) > OSIF_CL_LINE_CHARS) return OSIF_CL_MALFORMED;

  char field[OSIF_CL_LINE_CHARS + 1];
  bool fits = true;
  const char* cursor = NextField(line, field, OSIF_CL_LINE_CHARS, &fits);
  if (!IsChangeType(field[0])) return OSIF_CL_MALFORMED;
  entry->cType = field[0];
  cursor = NextField(cursor, field, OSIF_CL_COUNTER_CHARS, &fits);
  if (!fits || !ParseCounter(field, &entry->dwCounter)) return OSIF_CL_MALFORMED;
  cursor = NextField(cursor, field, OSIF_CL_TIMESTAMP_CHARS, &fits);
  if (!fits) return OSIF_CL_MALFORMED;
  std::strcpy(entry->szTimeStamp, field);
  NextField(cursor, field, OSIF_CL_LUID_CHARS, &fits);
  if (!fits) return OSIF_CL_MALFORMED;
  std::strcpy(entry->szLuid, field);
  return OSIF_CL_READ_OK;
}

int OSIF_FindClEntry(FILE* file, const tagClEntry* entry) {
  if (file == nullptr || entry == nullptr) return 0;
  const long start = std::ftell(file);
  if (start < 0) return 0;
  int found = 0;
  tagClEntry read{};
  while (found == 0 && OSIF_ReadClEntry(file, &read) == OSIF_CL_READ_OK)
    if (std::strcmp(read.szLuid, entry->szLuid) == 0) found = 1;
  std::clearerr(file);
  std::fseek(file, start, SEEK_SET);
  return found;
}

namespace {

// The lines of the stream; a last line without its line feed counts too.
size_t CountLines(FILE* file) {
  LineReader reader(file);
  size_t lines = 0;
  for (;;) {
    char* line = reader.ReadRawLine();
    const bool empty = line == nullptr || *line == '\0';
    OSIF_Free(line);
    if (reader.AtEnd()) return empty ? lines : lines + 1;
    ++lines;
  }
}

// Copies the lines after the first `skipped` ones, each ended by a line feed; nonzero when a
// line could not be read or written.
int CopyLastLines(FILE* from, FILE* to, size_t skipped) {
  LineReader reader(from);
  for (size_t index = 0;; ++index) {
    char* line = reader.ReadRawLine();
    if (line == nullptr) return 1;
    const bool last = reader.AtEnd();
    int failed = 0;
    if (index >= skipped && !(last && *line == '\0')) failed = FILE_PutLine(to, line);
    OSIF_Free(line);
    if (failed != 0 || reader.ReadFailed()) return 1;
    if (last) return 0;
  }
}

}  // namespace

int OSIF_CLPurge(LPCWSTR logPath, LPCWSTR folder, size_t* purged) {
  if (purged != nullptr) *purged = 0;
  FILE* log = nullptr;
  if (logPath == nullptr || folder == nullptr || FILE_Open(&log, logPath, "rb") != 0) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  OSIF_CLPurge - Error opening change log");
    return 1;
  }
  const size_t lines = CountLines(log);
  if (lines <= OSIF_CL_KEPT_LINES || std::ferror(log) != 0) {
    const bool unreadable = std::ferror(log) != 0;
    FILE_Close(log, logPath);
    return unreadable ? 1 : 0;
  }
  const std::u16string tempPath = std::u16string(folder) + u"\\temp_change.log";
  FILE* temp = nullptr;
  if (FILE_Open(&temp, tempPath.c_str(), "wb") != 0) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  OSIF_CLPurge - Error opening temp file");
    FILE_Close(log, logPath);
    return 0;
  }
  std::rewind(log);
  const size_t dropped = lines - OSIF_CL_KEPT_LINES;
  const int copied = CopyLastLines(log, temp, dropped);
  const int logClosed = FILE_Close(log, logPath);
  const int tempClosed = FILE_Close(temp, tempPath.c_str());
  // The log is replaced only by a whole copy, and only by the rename: until then it stays.
  if (copied != 0 || logClosed != 0 || tempClosed != 0) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  OSIF_CLPurge - Error writing temp file");
    DeleteFileW(tempPath.c_str());
    return 1;
  }
  if (!MoveFileExW(tempPath.c_str(), logPath, MOVEFILE_REPLACE_EXISTING)) {
    FILE_ReportRename(tempPath.c_str(), logPath);
    DeleteFileW(tempPath.c_str());
    return 1;
  }
  OSIF_Log(OSIF_LOG_WARNING, "OSIF:  OSIF_CLPurge - Purged %d entries from '%S'", static_cast<int>(dropped), logPath);
  if (purged != nullptr) *purged = dropped;
  return 0;
}
