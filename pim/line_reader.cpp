// The line reader of the PIM formats. Files are read from the caller's stream (in runs from
// its buffer), with one byte of look-ahead for folded lines.
#include "pim/line_reader.h"

#include <cstring>
#include <string_view>

#include "pim/byte_set.h"
#include "pim/osif_alloc.h"
#include "pim/osif_text.h"
#include "pim/record_arena.h"

namespace {

// The text of the line being read, in a buffer each reading thread keeps (large ones are given
// back); the caller reads it in place or gets an exact copy. After a failed growth it keeps consuming input but
// stores nothing.
struct LineBuffer {
  static constexpr size_t kKeptCapacity = 64 * 1024;
  static constexpr size_t kMostBytes = OSIF_MAX_LINE_BYTES + 1;
  char* data = nullptr;
  size_t length = 0;
  size_t capacity = 0;
  bool failed = false;

  static LineBuffer& OfThread() {
    thread_local LineBuffer buffer;
    return buffer;
  }
  static LineBuffer& Start() {
    LineBuffer& buffer = OfThread();
    // A large buffer is given back once the line it held is no longer used.
    if (buffer.capacity > kKeptCapacity) {
      OSIF_Free(buffer.data);
      buffer.data = nullptr;
      buffer.capacity = 0;
    }
    buffer.length = 0;
    buffer.failed = false;
    return buffer;
  }
  ~LineBuffer() { OSIF_Free(data); }

  // Room for `needed` bytes, never more than a line may hold and its terminator.
  bool Reserve(size_t needed) {
    if (needed <= capacity) return true;
    if (needed > kMostBytes) return false;
    size_t grown = capacity == 0 ? 256 : capacity * 2;
    while (grown < needed) grown *= 2;
    if (grown > kMostBytes) grown = kMostBytes;
    RecordArenaFill outlivesRecords(nullptr);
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
  // Bytes past the longest line are dropped.
  void Append(char c) {
    if (length + 1 < capacity || (!failed && Reserve(length + 2))) data[length++] = c;
  }
  // The text, terminated, in the buffer itself; none when memory ran out.
  char* View() {
    if (failed || !Reserve(length + 1)) return nullptr;
    data[length] = '\0';
    return data;
  }
  // A copy of the text for the caller; none when memory ran out.
  char* Release() {
    const char* text = View();
    return text != nullptr ? OSIF_StrNDup(text, length) : nullptr;
  }
};

// Whether c ends the line: LF, CR, CR LF (the LF is consumed) or the end of the file.
bool EndsLine(FILE* file, int c) {
  if (c == EOF || c == '\n') return true;
  if (c != '\r') return false;
  const int next = getc_unlocked(file);
  if (next != '\n' && next != EOF) ungetc(next, file);
  return true;
}

// Appends one physical line.
void ReadPhysicalLine(FILE* file, LineBuffer& buffer) {
  for (;;) {
    // Bytes go straight into the room the buffer has; Append grows it once that is used up.
    char* out = buffer.data + buffer.length;
    char* const end = buffer.capacity > 0 ? buffer.data + buffer.capacity - 1 : out;
    // The bytes the stream already holds (glibc keeps them between _IO_read_ptr and
    // _IO_read_end) are taken in one run up to the line end; the byte loop refills the stream.
    const size_t held = static_cast<size_t>(file->_IO_read_end - file->_IO_read_ptr);
    if (held > 0 && out < end) {
      const char* ahead = file->_IO_read_ptr;
      const void* lineFeed = std::memchr(ahead, '\n', held);
      size_t run = lineFeed != nullptr ? static_cast<size_t>(static_cast<const char*>(lineFeed) - ahead) : held;
      if (const void* cr = std::memchr(ahead, '\r', run)) run = static_cast<size_t>(static_cast<const char*>(cr) - ahead);
      if (run > static_cast<size_t>(end - out)) run = static_cast<size_t>(end - out);
      std::memcpy(out, ahead, run);
      out += run;
      file->_IO_read_ptr += run;
    }
    int c = EOF;
    bool stopped = false;
    while (out < end) {
      c = getc_unlocked(file);
      if (c == EOF || c == '\n' || c == '\r') {
        stopped = true;
        break;
      }
      *out++ = static_cast<char>(c);
    }
    buffer.length = static_cast<size_t>(out - buffer.data);
    if (!stopped) c = getc_unlocked(file);
    if (EndsLine(file, c)) return;
    buffer.Append(static_cast<char>(c));
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the next line is a folded continuation (it starts with a blank, which is consumed).
// The byte is looked at in the stream's buffer when it holds one, without a read and push-back.
bool ContinuesFolded(FILE* file) {
  if (file->_IO_read_ptr < file->_IO_read_end) {
    if (!IsBlank(*file->_IO_read_ptr)) return false;
    ++file->_IO_read_ptr;
    return true;
  }
  const int next = getc_unlocked(file);
  if (next == ' ' || next == '\t') return true;
  if (next != EOF) ungetc(next, file);
  return false;
}

// The encodings the name and parameters (the text before the first ":") name, in any case.
struct HeadEncoding {
  bool quotedPrintable = false;
  bool base64 = false;
};

bool StartsWithUpper(const char* text, const char* end, std::string_view upper) {
  if (static_cast<size_t>(end - text) < upper.size()) return false;
  for (size_t i = 0; i < upper.size(); ++i)
    if (AsciiUpper(text[i]) != upper[i]) return false;
  return true;
}

// The text is terminated at its length. The names looked for hold no ":" and no terminator, so
// a match never reaches past the head or the text.
HeadEncoding EncodingOfHead(const char* text, size_t length) {
  const char* const end = text + length;
  HeadEncoding found;
  static constexpr ByteSet kStops = ByteSet("QqBbEe:").WithTerminator();  // the names' first letters
  for (const char* p = kStops.Find(text); p < end && *p != ':'; p = kStops.Find(p + 1)) {
    if (*p == '\0') continue;  // a zero byte inside the line
    const char c = static_cast<char>(*p & ~0x20);  // upper case for the letters that start a name
    if (c == 'Q' && StartsWithUpper(p, end, "QUOTED-PRINTABLE")) found.quotedPrintable = true;
    if (c == 'B' && StartsWithUpper(p, end, "BASE64")) found.base64 = true;
    if (c == 'E' && StartsWithUpper(p, end, "ENCODING=B")) found.base64 = true;
  }
  return found;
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
  LineBuffer& buffer = LineBuffer::Start();
  ReadPhysicalLine(file, buffer);
  return buffer.Release();
}

char* ReadLogicalLine(FILE* file, const BYTE* encodingFlags, bool stopOnEmptyFirst) {
  if (ReadLogicalLineInPlace(file, encodingFlags, stopOnEmptyFirst) == nullptr) return nullptr;
  return LineBuffer::OfThread().Release();
}

char* ReadLogicalLineInPlace(FILE* file, const BYTE* encodingFlags, bool stopOnEmptyFirst) {
  LineBuffer& buffer = LineBuffer::Start();
  ReadPhysicalLine(file, buffer);

  bool quotedPrintable = false;
  bool base64 = false;
  if (encodingFlags != nullptr) {
    quotedPrintable = (*encodingFlags & OSIF_LINE_QUOTED_PRINTABLE) != 0;
    base64 = (*encodingFlags & OSIF_LINE_BASE64) != 0;
  } else if (!buffer.failed && buffer.length > 0) {
    buffer.data[buffer.length] = '\0';  // a physical line leaves room for it
    const HeadEncoding head = EncodingOfHead(buffer.data, buffer.length);
    quotedPrintable = head.quotedPrintable;
    base64 = head.base64;
  }
  if (stopOnEmptyFirst && buffer.length == 0) return buffer.View();

  size_t pieceStart = 0;
  for (;;) {
    if (quotedPrintable) {
      // A soft line break: the final "=" goes and the next physical line continues this one.
      const size_t pieceLength = buffer.length - pieceStart;
      if (buffer.failed || pieceLength < 2 || buffer.data[buffer.length - 1] != '=') break;
      --buffer.length;
    } else {
      if (base64) TrimBase64Piece(buffer, pieceStart);
      if (!ContinuesFolded(file)) break;
    }
    pieceStart = buffer.length;
    ReadPhysicalLine(file, buffer);
  }
  return buffer.View();
}

namespace {
// CopyToken over a set of delimiters that holds the terminator, and the same set with the
// backslash: where a run of plain bytes stops.
const char* CopyTokenUntil(char* destination, size_t size, const char* source, const ByteSet& delimiters,
                           const ByteSet& runEnds) {
  size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < size) destination[n++] = c;
  };
  const char* p = source;
  for (;;) {
    // A run of plain bytes is copied in one step.
    const char* run = p;
    p = runEnds.Find(p);
    const size_t room = size > 0 ? size - 1 - n : 0;
    const size_t length = static_cast<size_t>(p - run);
    std::memcpy(destination + n, run, length < room ? length : room);
    n += length < room ? length : room;
    if (delimiters.Has(*p)) break;  // else a backslash
    if (p[1] == '\0') {
      put('\\');
      ++p;
      break;
    }
    if (p[1] == '\\' || delimiters.Has(p[1])) {
      put('\\');
      put(p[1]);
      p += 2;
      continue;
    }
    put(*p++);
  }
  if (size > 0) destination[n] = '\0';
  return p;
}
}  // namespace

const char* CopyToken(char* destination, size_t size, const char* source, const char* delimiters) {
  const ByteSet ends = ByteSet(delimiters).WithTerminator();
  return CopyTokenUntil(destination, size, source, ends, ends.With('\\'));
}

char* SplitPropertyLine(char* name, char* params, char* line) {
  params[0] = '\0';
  static constexpr ByteSet kNameEnds = ByteSet(";:").WithTerminator();
  static constexpr ByteSet kNameRunEnds = kNameEnds.With('\\');
  static constexpr ByteSet kParamsEnd = ByteSet(":").WithTerminator();
  static constexpr ByteSet kParamsRunEnds = kParamsEnd.With('\\');
  const char* p = CopyTokenUntil(name, OSIF_NAME_CHARS, line, kNameEnds, kNameRunEnds);
  if (*p == ';') p = CopyTokenUntil(params, OSIF_PARAM_CHARS, p + 1, kParamsEnd, kParamsRunEnds);
  char* position = line + (p - line);
  return *position == ':' ? position + 1 : position;
}
