// Quoted-printable coding.
#include "pim/quoted_printable.h"

#include <cstdio>
#include <cstring>

#include "pim/line_reader.h"
#include "pim/osif_alloc.h"
#include "pim/osif_file.h"
#include "pim/osif_log.h"

// Converts text to and from quoted-printable in memory and decodes whole files line by line. Both
// in-memory coders return the full result length whatever the buffer holds, so a call without a
// buffer measures and a second one fills. DecodeQuotedPrintable works that way for each line and
// joins lines at soft breaks. HexDigitValue answers 255 for a character that is no hex digit,
// which HexPairToByte uses to reject a pair.
BYTE HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<BYTE>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<BYTE>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<BYTE>(c - 'a' + 10);
  return 255;
}

// Leaves out untouched when either digit is invalid; "4" and "1" give 0x41.
bool HexPairToByte(char high, char low, BYTE* out) {
  const BYTE h = HexDigitValue(high);
  const BYTE l = HexDigitValue(low);
  if (h > 15 || l > 15) return false;
  if (out != nullptr) *out = static_cast<BYTE>((h << 4) | l);
  return true;
}

namespace {
// Besides "=", the property syntax characters ":", ";" and "\" are encoded, so encoded text cannot
// be split at them.
bool PassesUnencoded(unsigned char c) {
  if (c == ' ' || c == '\t') return true;
  return c >= '!' && c <= '~' && c != '=' && c != ':' && c != ';' && c != '\\';
}
}  // namespace

size_t CharToQuotedPrintable(const char* text, char* out, size_t outSize) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  size_t length = 0;
  size_t written = 0;
  bool full = out == nullptr || outSize == 0;
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes from 0x80 up.
    const auto c = static_cast<unsigned char>(*p);
    const size_t need = PassesUnencoded(c) ? 1 : 3;
    // Counted even after the buffer is full: "a=b" with outSize 5 writes "a=3D" and returns 5, the
    // length of "a=3Db".
    length += need;
    // Once something no longer fits nothing more is written, so the text is cut, not garbled.
    if (full || written + need >= outSize) {
      full = true;
      continue;
    }
    if (need == 1) {
      out[written++] = static_cast<char>(c);
    } else {
      out[written++] = '=';
      out[written++] = kHex[c >> 4];
      out[written++] = kHex[c & 0x0F];
    }
  }
  if (out != nullptr && outSize > 0) out[written] = '\0';
  return length;
}

size_t QuotedPrintableToChar(const char* text, char* out, size_t outSize) {
  size_t count = 0;
  const size_t room = (out != nullptr && outSize > 0) ? outSize - 1 : 0;
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    char c = *p;
    BYTE decoded = 0;
    // An "=" not followed by two hex digits was never an escape: it stays as written.
    if (c == '=' && p[1] != '\0' && p[2] != '\0' && HexPairToByte(p[1], p[2], &decoded)) {
      c = static_cast<char>(decoded);
      p += 2;
    }
    if (count < room) out[count] = c;
    // Counts bytes that no longer fit too, and "=00" counts as one zero byte, so rely on the count
    // and not on strlen.
    ++count;
  }
  if (out != nullptr && outSize > 0) out[count < room ? count : room] = '\0';
  return count;
}

namespace {
// Decodes every line of the input into the output; a soft break joins a line with the next.
// 0, 11 when out of memory, 1 when the input cannot be read.
tOSIF_ERROR DecodeLines(FILE* in, FILE* out) {
  LineReader lines(in);
  tOSIF_ERROR result = OSIF_SUCCESS;
  for (;;) {
    char* line = lines.ReadRawLine();
    if (line == nullptr) {
      result = OSIF_ERROR_NO_MEMORY;
      break;
    }
    size_t length = std::strlen(line);
    if (length == 0 && lines.AtEnd()) {
      OSIF_Free(line);
      break;
    }
    // The soft break is the raw line's final "=": an escaped "=3D" at the end is data.
    const bool softBreak = length > 0 && line[length - 1] == '=';
    if (softBreak) line[--length] = '\0';
    const size_t decodedLength = QuotedPrintableToChar(line, nullptr, 0);
    char* decoded = static_cast<char*>(OSIF_Alloc(decodedLength + 1));
    if (decoded == nullptr) {
      OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Unable to allocate %d bytes of memory in DecodeQuotedPrintable",
               static_cast<int>(decodedLength + 1));
      OSIF_Free(line);
      result = OSIF_ERROR_NO_MEMORY;
      break;
    }
    QuotedPrintableToChar(line, decoded, decodedLength + 1);
    std::fwrite(decoded, 1, decodedLength, out);
    if (!softBreak) std::fputc('\n', out);
    OSIF_Free(decoded);
    OSIF_Free(line);
    if (lines.AtEnd()) break;
  }
  // An input that could not be read to its end is not decoded.
  return lines.ReadFailed() ? OSIF_ERROR_FAILURE : result;
}
}  // namespace

tOSIF_ERROR DecodeQuotedPrintable(LPCWSTR inputPath, LPCWSTR outputPath) {
  FILE* in = nullptr;
  FILE* out = nullptr;
  if (FILE_Open(&in, inputPath, "r") != 0) return OSIF_ERROR_FILE_OPEN;
  if (FILE_Open(&out, outputPath, "w") != 0) {
    FILE_Close(in, inputPath);
    return OSIF_ERROR_FILE_OPEN;
  }
  const tOSIF_ERROR result = DecodeLines(in, out);
  FILE_Close(in, inputPath);
  FILE_Close(out, outputPath);
  return result;
}
