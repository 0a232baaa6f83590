// The line reader of the PIM formats. Blocks of the stream are read into the reader's own
// buffer and lines are found there with memchr; the look-ahead for folded lines looks at the
// block too, so nothing is ever pushed back into the stream.
#include "pim/line_reader.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "pim/byte_set.h"
#include "pim/osif_alloc.h"
#include "pim/osif_log.h"
#include "pim/osif_text.h"
#include "pim/record_arena.h"

namespace {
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
}  // namespace

LineReader::LineBuffer::~LineBuffer() { OSIF_Free(data); }

// A large buffer is given back once the line it held is no longer used.
void LineReader::LineBuffer::GiveBack() {
  OSIF_Free(data);
  data = nullptr;
  capacity = 0;
}

bool LineReader::LineBuffer::Grow(size_t needed) {
  constexpr size_t kMostLineBytes = OSIF_MAX_LINE_BYTES + 1;  // with the terminator
  if (failed || needed > kMostLineBytes) return false;
  size_t grown = capacity == 0 ? 256 : capacity * 2;
  while (grown < needed) grown *= 2;
  if (grown > kMostLineBytes) grown = kMostLineBytes;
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

// A copy of the text for the caller; none when memory ran out.
char* LineReader::LineBuffer::Release() {
  const char* text = View();
  return text != nullptr ? OSIF_StrNDup(text, length) : nullptr;
}

LineReader::LineReader(FILE* file) : m_file(file) {
  RecordArenaFill outlivesRecords(nullptr);
  m_block = static_cast<char*>(OSIF_Alloc(OSIF_READ_BLOCK_BYTES));
  // Without a stream there is nothing to read; without a block every line reports no memory.
  if (m_file == nullptr || m_block == nullptr) m_ended = true;
}

LineReader::~LineReader() {
  // The bytes read ahead go back to the stream; one that cannot seek keeps them lost, as any
  // buffered reader of it would.
  const size_t unread = m_filled - m_position;
  if (unread > 0) std::fseek(m_file, -static_cast<long>(unread), SEEK_CUR);
  OSIF_Free(m_block);
}

// The next block, once the last one is used up; false at the end of the input. A stream that
// ended or failed is not read again: the bytes it gave are read, then the input ends.
bool LineReader::Fill() {
  if (m_ended) return false;
  m_position = 0;
  m_filled = m_streamDone ? 0 : std::fread(m_block, 1, OSIF_READ_BLOCK_BYTES, m_file);
  if (!m_streamDone && std::ferror(m_file)) {
    m_readFailed = true;
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - Cannot read the file: %s", std::strerror(errno));
  }
  m_streamDone = m_readFailed || std::feof(m_file);
  if (m_filled == 0) {
    m_ended = true;
    return false;
  }
  const void* lineFeed = std::memchr(m_block, '\n', m_filled);
  m_lineFeed = lineFeed != nullptr ? static_cast<size_t>(static_cast<const char*>(lineFeed) - m_block) : m_filled;
  return true;
}

// Appends one physical line: LF, CR, CR LF (across blocks too) or the end of the input ends it.
LineReader::Piece LineReader::ReadPhysicalLine() {
  Piece piece;
  for (;;) {
    if (m_position == m_filled && !Fill()) return piece;
    if (m_lineFeed < m_position) {
      const void* lineFeed = std::memchr(m_block + m_position, '\n', m_filled - m_position);
      m_lineFeed = lineFeed != nullptr ? static_cast<size_t>(static_cast<const char*>(lineFeed) - m_block) : m_filled;
    }
    // The next line feed is known, so a carriage return is looked for only up to it.
    size_t stop = m_lineFeed;
    if (const void* cr = std::memchr(m_block + m_position, '\r', stop - m_position))
      stop = static_cast<size_t>(static_cast<const char*>(cr) - m_block);
    if (stop > m_position) {
      m_line.Append(m_block + m_position, stop - m_position);
      piece.bytes += stop - m_position;
      piece.last = m_block[stop - 1];
    }
    m_position = stop;
    if (m_position == m_filled) continue;  // the line goes on in the next block
    const char end = m_block[m_position++];
    if (end == '\r' && NextByteIs('\n')) ++m_position;
    return piece;
  }
}

// BASE64 lines lose their surrounding blanks before they are joined.
void LineReader::TrimBase64Piece(size_t pieceStart) {
  LineBuffer& line = m_line;
  if (line.failed) return;
  while (line.length > pieceStart && IsBlank(line.data[line.length - 1])) --line.length;
  size_t lead = pieceStart;
  while (lead < line.length && IsBlank(line.data[lead])) ++lead;
  if (lead > pieceStart) {
    std::memmove(line.data + pieceStart, line.data + lead, line.length - lead);
    line.length -= lead - pieceStart;
  }
}

// A cut line is named by its start (the property name, as far as the name buffer holds it).
void LineReader::ReportCut() {
  size_t named = 0;
  while (named < m_line.length && named + 1 < OSIF_NAME_CHARS && m_line.data[named] != ';' &&
         m_line.data[named] != ':' && m_line.data[named] != '\0')
    ++named;
  OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Warning - Line '%.*s' longer than %zu bytes: its last %zu bytes were dropped",
           static_cast<int>(named), m_line.data != nullptr ? m_line.data : "", OSIF_MAX_LINE_BYTES, m_line.dropped);
}

char* LineReader::ReadRawLine() {
  if (ReadRawLineInPlace() == nullptr) return nullptr;
  return m_line.Release();
}

char* LineReader::ReadRawLineInPlace() {
  if (m_block == nullptr) return nullptr;
  m_line.Start();
  ReadPhysicalLine();
  if (m_line.dropped > 0) ReportCut();
  return m_line.View();
}

char* LineReader::ReadLogicalLine(const BYTE* encodingFlags, bool stopOnEmptyFirst) {
  if (ReadLogicalLineInPlace(encodingFlags, stopOnEmptyFirst) == nullptr) return nullptr;
  return m_line.Release();
}

char* LineReader::ReadLogicalLineInPlace(const BYTE* encodingFlags, bool stopOnEmptyFirst) {
  return ReadLogicalLineInPlace(encodingFlags, stopOnEmptyFirst, nullptr);
}

char* LineReader::ReadLogicalLineInPlace(const BYTE* encodingFlags, bool stopOnEmptyFirst,
                                         bool (*joinsContinuations)(const char* first)) {
  if (m_block == nullptr) return nullptr;
  LineBuffer& line = m_line;
  line.Start();
  Piece piece = ReadPhysicalLine();

  bool quotedPrintable = false;
  bool base64 = false;
  if (encodingFlags != nullptr) {
    quotedPrintable = (*encodingFlags & OSIF_LINE_QUOTED_PRINTABLE) != 0;
    base64 = (*encodingFlags & OSIF_LINE_BASE64) != 0;
  } else if (!line.failed && line.length > 0) {
    line.data[line.length] = '\0';  // a physical line leaves room for it
    const HeadEncoding head = EncodingOfHead(line.data, line.length);
    quotedPrintable = head.quotedPrintable;
    base64 = head.base64;
  }
  if (stopOnEmptyFirst && line.length == 0) return line.View();
  if (joinsContinuations != nullptr) {
    char* first = line.View();
    if (first != nullptr && !joinsContinuations(first)) return first;
  }

  size_t pieceStart = 0;
  for (;;) {
    if (quotedPrintable) {
      // A soft line break: the final "=" goes and the next physical line continues this one.
      // The piece as read decides, so a line cut or not stored still joins its continuations.
      if (piece.bytes < 2 || piece.last != '=') break;
      if (line.dropped > 0)
        --line.dropped;  // the "=" was among the dropped bytes
      else if (!line.failed)
        --line.length;
    } else {
      if (base64) TrimBase64Piece(pieceStart);
      if (!ContinuesFolded()) break;
    }
    pieceStart = line.length;
    piece = ReadPhysicalLine();
  }
  if (line.dropped > 0) ReportCut();
  return line.View();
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
