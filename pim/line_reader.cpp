// The line reader of the PIM formats. Files are read byte by byte from the caller's stream,
// with one byte of look-ahead for folded lines.
#include "pim/line_reader.h"

#include <cstring>

#include "pim/osif_alloc.h"

namespace {

// A growing OSIF_Alloc'd text; after a failed growth it keeps consuming input but stores nothing.
struct LineBuffer {
  char* data = nullptr;
  size_t length = 0;
  size_t capacity = 0;
  bool failed = false;

  bool Reserve(size_t needed) {
    if (needed <= capacity) return true;
    size_t grown = capacity == 0 ? 128 : capacity * 2;
    while (grown < needed) grown *= 2;
    char* bigger = static_cast<char*>(OSIF_Alloc(grown));
    if (bigger == nullptr) {
      failed = true;
      return false;
    }
    if (length > 0) std::memcpy(bigger, data, length);
    OSIF_Free(data);
    data = bigger;
    capacity = grown;
    return true;
  }
  void Append(char c) {
    if (failed || length >= OSIF_MAX_LINE_BYTES) return;
    if (length + 2 > capacity && !Reserve(length + 2)) return;
    data[length++] = c;
  }
  // The text, terminated, handed to the caller; none when memory ran out.
  char* Release() {
    if (failed || !Reserve(length + 1)) {
      OSIF_Free(data);
      data = nullptr;
      return nullptr;
    }
    data[length] = '\0';
    char* text = data;
    data = nullptr;
    return text;
  }
};

// Appends one physical line; a CR, LF or CR LF ends it.
void ReadPhysicalLine(FILE* file, LineBuffer& buffer) {
  for (;;) {
    const int c = getc_unlocked(file);
    if (c == EOF || c == '\n') return;
    if (c == '\r') {
      const int next = getc_unlocked(file);
      if (next != '\n' && next != EOF) ungetc(next, file);
      return;
    }
    buffer.Append(static_cast<char>(c));
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the name and parameters (the text before the first ":") contain `part`.
bool HeadContains(const char* text, size_t length, const char* part) {
  const char* colon = static_cast<const char*>(std::memchr(text, ':', length));
  const size_t headLength = colon != nullptr ? static_cast<size_t>(colon - text) : length;
  const size_t partLength = std::strlen(part);
  for (size_t start = 0; start + partLength <= headLength; ++start) {
    size_t i = 0;
    while (i < partLength) {
      char c = text[start + i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != part[i]) break;
      ++i;
    }
    if (i == partLength) return true;
  }
  return false;
}

// BASE64 lines lose their surrounding blanks before they are joined.
void TrimBase64Piece(LineBuffer& buffer, size_t pieceStart) {
  if (buffer.failed) return;
  while (buffer.length > pieceStart && IsBlank(buffer.data[buffer.length - 1])) --buffer.length;
  size_t lead = pieceStart;
  while (lead < buffer.length && IsBlank(buffer.data[lead])) ++lead;
  if (lead > pieceStart) {
    std::memmove(buffer.data + pieceStart, buffer.data + lead, buffer.length - lead);
    buffer.length -= lead - pieceStart;
  }
}

}  // namespace

char* ReadRawLine(FILE* file) {
  LineBuffer buffer;
  ReadPhysicalLine(file, buffer);
  return buffer.Release();
}

char* ReadLogicalLine(FILE* file, const BYTE* encodingFlags, bool stopOnEmptyFirst) {
  LineBuffer buffer;
  ReadPhysicalLine(file, buffer);

  bool quotedPrintable = false;
  bool base64 = false;
  if (encodingFlags != nullptr) {
    quotedPrintable = (*encodingFlags & OSIF_LINE_QUOTED_PRINTABLE) != 0;
    base64 = (*encodingFlags & OSIF_LINE_BASE64) != 0;
  } else if (!buffer.failed && buffer.length > 0) {
    quotedPrintable = HeadContains(buffer.data, buffer.length, "QUOTED-PRINTABLE");
    base64 = HeadContains(buffer.data, buffer.length, "BASE64") || HeadContains(buffer.data, buffer.length, "ENCODING=B");
  }
  if (stopOnEmptyFirst && buffer.length == 0) return buffer.Release();

  size_t pieceStart = 0;
  for (;;) {
    if (quotedPrintable) {
      // A soft line break: the final "=" goes and the next physical line continues this one.
      const size_t pieceLength = buffer.length - pieceStart;
      if (buffer.failed || pieceLength < 2 || buffer.data[buffer.length - 1] != '=') break;
      --buffer.length;
    } else {
      if (base64) TrimBase64Piece(buffer, pieceStart);
      const int next = getc_unlocked(file);
      if (next != ' ' && next != '\t') {
        if (next != EOF) ungetc(next, file);
        break;
      }
    }
    pieceStart = buffer.length;
    ReadPhysicalLine(file, buffer);
  }
  return buffer.Release();
}

const char* CopyToken(char* destination, size_t size, const char* source, const char* delimiters) {
  size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < size) destination[n++] = c;
  };
  auto isDelimiter = [delimiters](char c) { return c != '\0' && std::strchr(delimiters, c) != nullptr; };
  const char* p = source;
  while (*p != '\0' && !isDelimiter(*p)) {
    if (*p == '\\') {
      if (p[1] == '\0') {
        put('\\');
        ++p;
        break;
      }
      if (p[1] == '\\' || isDelimiter(p[1])) {
        put('\\');
        put(p[1]);
        p += 2;
        continue;
      }
    }
    put(*p++);
  }
  if (size > 0) destination[n] = '\0';
  return p;
}

char* SplitPropertyLine(char* name, char* params, char* line) {
  params[0] = '\0';
  const char* p = CopyToken(name, OSIF_NAME_CHARS, line, ";:");
  if (*p == ';') p = CopyToken(params, OSIF_PARAM_CHARS, p + 1, ":");
  char* position = line + (p - line);
  return *position == ':' ? position + 1 : position;
}
