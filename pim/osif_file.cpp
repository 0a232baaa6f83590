// File operations of the PIM layer: C streams opened on the host form of a Windows path, and
// the Win32 file calls for temporary files, copies and attributes.
#include "pim/osif_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "pim/osif_alloc.h"
#include "pim/osif_log.h"
#include "pim/osif_text.h"
#include "platform/base/win_error.h"
#include "platform/file/file_attributes.h"
#include "platform/file/file_ops.h"
#include "platform/file/file_types.h"
#include "platform/file/known_folders.h"
#include "platform/file/path_map.h"
#include "platform/kernel/handle_table.h"
#include "platform/text/code_page.h"
#include "platform/text/utf.h"

namespace {

// Does the file work of the PIM layer on wide Windows paths. FILE_Open and FILE_Remove translate
// the path with ToHostPath and then use the C library, while copies, temporary files and the
// existence test go through Win32 calls. Failures to open, close, copy or remove a file are logged
// where they happen; the small helpers that read, write or seek only return their result and
// reject a null stream.
constexpr size_t kULongLineChars = 11;

std::u16string_view PathView(LPCWSTR path) {
  return path != nullptr ? std::u16string_view(path, zel::text::WideLength(path)) : std::u16string_view();
}

void LogRunTimeError(int error) { OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error: %s", std::strerror(error)); }

}  // namespace

int FILE_Open(FILE** stream, LPCWSTR path, const char* mode) {
  if (stream == nullptr) return 1;
  *stream = nullptr;
  std::string hostPath;
  // This error is reported when the path is null or cannot be translated, as fopen is then not
  // reached.
  int error = ENOENT;
  if (path != nullptr && zel::file::ToHostPath(PathView(path), &hostPath) == ERROR_SUCCESS) {
    *stream = std::fopen(hostPath.c_str(), mode);
    // Saved at once, because the logging calls below may change errno.
    error = errno;
  }
  if (*stream != nullptr) return 0;
  OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Unable to open file '%S' for writing", path != nullptr ? path : u"");
  LogRunTimeError(error);
  return 1;
}

int FILE_Close(FILE* stream, LPCWSTR path) {
  // After fclose the stream is gone even when it reports a failure, so the caller must not use or
  // close it again.
  if (stream != nullptr && std::fclose(stream) == 0) return 0;
  const int error = errno;
  OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Unable to close file '%s'", zel::text::WideToAnsi(PathView(path)).c_str());
  LogRunTimeError(error);
  return 1;
}

int FILE_TempFilename(LPWSTR out) {
  if (out == nullptr) return 1;
  out[0] = 0;
  WCHAR folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  // When the buffer is too small, GetTempPathW returns the size it needs, so a length above
  // MAX_PATH also means failure.
  if (length == 0 || length > MAX_PATH) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF: FILE_TempFilename; PATH error (%d)", static_cast<int>(GetLastError()));
    return 1;
  }
  // The 0 makes the call choose an unused name and create the file, so the caller owns an existing
  // empty file and has to remove it.
  if (GetTempFileNameW(folder, u"zel", 0, out) == 0) {
    out[0] = 0;
    OSIF_Log(OSIF_LOG_ERROR, "OSIF: FILE_TempFilename; FILE error (%d)", static_cast<int>(GetLastError()));
    return 1;
  }
  return 0;
}

int FILE_Copy(LPCWSTR existingPath, LPCWSTR newPath) {
  if (CopyFileW(existingPath, newPath, FALSE)) return 0;
  OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Unable to copy file (existing=%S, new=%S)", existingPath, newPath);
  return 1;
}

int FILE_Remove(LPCWSTR path) {
  std::string hostPath;
  int error = ENOENT;
  if (path != nullptr && zel::file::ToHostPath(PathView(path), &hostPath) == ERROR_SUCCESS) {
    if (std::remove(hostPath.c_str()) == 0) return 0;
    error = errno;
  }
  OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Unable to remove file (file=%S)", path != nullptr ? path : u"");
  LogRunTimeError(error);
  return 1;
}

bool FILE_Exists(LPCWSTR path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int FILE_ReportRename(LPCWSTR oldPath, LPCWSTR newPath) {
  OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Unable to rename file (old=%S, new=%S)", oldPath, newPath);
  return 1;
}

int FILE_AppendFile(FILE* stream, LPCWSTR path) {
  FILE* source = nullptr;
  if (stream == nullptr || FILE_Open(&source, path, "rb") != 0) return 1;
  char buffer[4096];
  size_t n = 0;
  int result = 0;
  // A file of 10000 bytes is copied in blocks of 4096, 4096 and 1808 bytes. On a failure the bytes
  // already written stay in the stream, which is left open for the caller.
  while ((n = std::fread(buffer, 1, sizeof(buffer), source)) > 0)
    if (std::fwrite(buffer, 1, n, stream) != n) {
      result = 1;
      break;
    }
  // fread returns 0 both at the end of the file and on a read error; only ferror tells them apart.
  if (std::ferror(source)) result = 1;
  FILE_Close(source, path);
  return result;
}

int FILE_PutChar(FILE* stream, int c) { return (stream != nullptr && std::fputc(c, stream) != EOF) ? 0 : 1; }

int FILE_PutLine(FILE* stream, const char* text) {
  if (stream == nullptr || text == nullptr) return 1;
  return (std::fputs(text, stream) != EOF && std::fputc('\n', stream) != EOF) ? 0 : 1;
}

int FILE_PutNumber(FILE* stream, ULONG number) {
  if (stream == nullptr) return 1;
  // The largest 32-bit value, 4294967295, has ten digits, so all numbers take lines of equal
  // length.
  return std::fprintf(stream, "%10lu\n", static_cast<unsigned long>(number)) > 0 ? 0 : 1;
}

int FILE_ReadULong(ULONG* out, FILE* stream) {
  if (out == nullptr || stream == nullptr) return 1;
  // Room for the ten positions and line feed that FILE_PutNumber writes, plus the terminator.
  // strtoul skips the padding blanks, and a line without digits reads as 0 with success.
  char line[kULongLineChars + 1];
  if (std::fgets(line, sizeof(line), stream) == nullptr) return 1;
  FILE_StripEol(line);
  *out = static_cast<ULONG>(std::strtoul(line, nullptr, 10));
  return 0;
}

int FILE_Tell(long* out, FILE* stream) {
  if (out == nullptr || stream == nullptr) return 1;
  *out = std::ftell(stream);
  return *out < 0 ? 1 : 0;
}

int FILE_GetChar(int* out, FILE* stream) {
  if (out == nullptr || stream == nullptr) return 1;
  *out = std::fgetc(stream);
  // The result is an int so that the byte 0xFF stays distinct from EOF, which also stands for a
  // read error.
  return *out == EOF ? 1 : 0;
}

int FILE_Rewind(FILE* stream) { return stream != nullptr ? std::fseek(stream, 0, SEEK_SET) : 1; }
int FILE_SeekEnd(FILE* stream) { return stream != nullptr ? std::fseek(stream, 0, SEEK_END) : 1; }
int FILE_Seek(FILE* stream, long position) { return stream != nullptr ? std::fseek(stream, position, SEEK_SET) : 1; }

void FILE_StripEol(char* text) {
  if (text == nullptr) return;
  // Both cuts are needed for a CR LF end: "a\r\n" first becomes "a\r", then "a".
  if (char* lf = std::strchr(text, '\n')) *lf = '\0';
  if (char* cr = std::strchr(text, '\r')) *cr = '\0';
}

bool ParamsContain(const char* line, const char* text) {
  if (text == nullptr) return false;
  // The search runs on an upper-case copy, so text must be upper case to match; the line itself
  // stays unchanged.
  char* head = UpperCopy(line);
  if (head == nullptr) return false;
  // Keeps the value out of the search: "NOTE:BASE64" does not contain BASE64, but
  // "PHOTO;ENCODING=BASE64:" does.
  if (char* colon = std::strchr(head, ':')) *colon = '\0';
  const bool found = std::strstr(head, text) != nullptr;
  OSIF_Free(head);
  return found;
}
