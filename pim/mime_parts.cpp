// MIME content of message bodies.
#include "pim/mime_parts.h"

#include <cstring>
#include <utility>

#include "pim/line_reader.h"
#include "pim/object_release.h"
#include "pim/osif_alloc.h"
#include "pim/osif_file.h"
#include "pim/osif_log.h"
#include "pim/osif_text.h"
#include "pim/prop_list.h"
#include "pim/record_arena.h"
#include "pim/utf8_codec.h"

namespace {

constexpr BYTE kQuotedPrintable = OSIF_LINE_QUOTED_PRINTABLE;
constexpr BYTE kPlain = 0;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// "END:VBODY" in any case, blanks anywhere ignored.
bool IsEndOfBody(const char* line) {
  static constexpr char kEnd[] = "END:VBODY";
  size_t matched = 0;
  for (const char* p = line; *p != '\0'; ++p) {
    if (IsBlank(*p)) continue;
    if (matched == sizeof(kEnd) - 1 || AsciiUpper(*p) != kEnd[matched]) return false;
    ++matched;
  }
  return matched == sizeof(kEnd) - 1;
}

// Whether the line ends the part, and how. A boundary line starts with the delimiter; it is the
// last one when "--" follows it (transport blanks after it allowed).
bool EndsPart(const char* line, const char* delimiter, PartEnd* end) {
  if (delimiter != nullptr) {
    const size_t length = std::strlen(delimiter);
    if (std::strncmp(line, delimiter, length) == 0) {
      const char* rest = line + length;
      bool last = rest[0] == '-' && rest[1] == '-';
      if (last)
        for (rest += 2; *rest != '\0'; ++rest) last = last && IsBlank(*rest);
      *end = last ? PartEnd::LastBoundary : PartEnd::Boundary;
      return true;
    }
  }
  if (IsEndOfBody(line)) {
    *end = PartEnd::EndOfBody;
    return true;
  }
  return false;
}

void ReportCutContent(size_t dropped) {
  OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Warning - vMsg content longer than %zu bytes: its last %zu bytes were dropped",
           OSIF_MAX_CONTENT_BYTES, dropped);
}

void ReportEndOfFile() { OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - reached EOF while parsing CONTENT of vMsg"); }

// A text that grows by doubling, on the heap (a record takes it over as a value).
class GrowingText {
 public:
  ~GrowingText() { OSIF_Free(m_data); }
  bool Append(const char* bytes, size_t count) {
    const size_t room = OSIF_MAX_CONTENT_BYTES - m_length;
    const size_t kept = count < room ? count : room;
    m_dropped += count - kept;
    if (kept == 0) return true;
    if (m_length + kept + 1 > m_capacity && !Grow(m_length + kept + 1)) return false;
    std::memcpy(m_data + m_length, bytes, kept);
    m_length += kept;
    return true;
  }
  size_t Dropped() const { return m_dropped; }
  size_t Length() const { return m_length; }
  // The terminated text for the caller; none when memory runs out.
  char* Take() {
    if (m_data == nullptr && !Grow(1)) return nullptr;
    m_data[m_length] = '\0';
    char* text = m_data;
    m_data = nullptr;
    return text;
  }

 private:
  bool Grow(size_t needed) {
    size_t grown = m_capacity == 0 ? 256 : m_capacity * 2;
    while (grown < needed) grown *= 2;
    RecordArenaFill onTheHeap(nullptr);
    char* bigger = static_cast<char*>(OSIF_Alloc(grown));
    if (bigger == nullptr) return false;
    if (m_length > 0) std::memcpy(bigger, m_data, m_length);
    OSIF_Free(m_data);
    m_data = bigger;
    m_capacity = grown;
    return true;
  }

  char* m_data = nullptr;
  size_t m_length = 0;
  size_t m_capacity = 0;
  size_t m_dropped = 0;
};

// A list of one node holding a copy of the text; none when out of memory.
tagString* SingleString(const char* text) {
  char* copy = OSIF_StrDup(text);
  tagString* node = copy != nullptr ? NewString(nullptr) : nullptr;
  if (node == nullptr) {
    OSIF_Free(copy);
    return nullptr;
  }
  node->pszText = copy;
  return node;
}

// The value of a header line without the blanks after its colon.
const char* HeaderValue(const char* value) {
  while (IsBlank(*value)) ++value;
  return value;
}

DWORD FlagsOfPart(tagString* contentType, tagString* transferEncoding) {
  DWORD flags = 0;
  if (FindString(transferEncoding, "8BIT") != nullptr)
    flags = OSIF_PROP_8BIT;
  else if (FindString(transferEncoding, "QUOTED-PRINTABLE") != nullptr)
    flags = OSIF_PROP_QUOTED_PRINTABLE;
  else if (FindString(transferEncoding, "BASE64") != nullptr)
    flags = OSIF_PROP_BASE64;
  if (FindString(contentType, "CHARSET") != nullptr) flags |= OSIF_PROP_CHARSET;
  return flags;
}

tOSIF_ERROR ReadBase64Part(ContentLines& lines, tagContent* content, const char* delimiter, PartEnd* end) {
  WCHAR path[MAX_PATH + 1] = {};
  FILE* file = nullptr;
  tOSIF_ERROR result = OSIF_ERROR_FAILURE;
  if (FILE_TempFilename(path) != 0) {
    result = OSIF_ERROR_FAILURE;
  } else if (FILE_Open(&file, path, "w") != 0) {
    result = OSIF_ERROR_FILE_OPEN;
  } else {
    result = CopyLinesToBoundary(lines, file, delimiter, end);
    if (FILE_Close(file, path) != 0 && result != OSIF_ERROR_EOF) result = OSIF_ERROR_FAILURE;
  }
  if (result == OSIF_OBJECT_COMPLETE || result == OSIF_OBJECT_WARNINGS) {
    tagProp* body = AppendProp(&content->pBody);
    FileToProp(path, body);
    if (body != nullptr && body->pAttachment != nullptr) return result;
    result = OSIF_ERROR_NO_MEMORY;
  }
  // A file nobody owns goes at once.
  if (path[0] != 0) FILE_Remove(path);
  return result;
}

tOSIF_ERROR ReadTextPart(ContentLines& lines, tagContent* content, const char* delimiter, PartEnd* end) {
  char* text = nullptr;
  size_t length = 0;
  const bool quotedPrintable = (content->dwFlags & OSIF_PROP_QUOTED_PRINTABLE) != 0;
  const tOSIF_ERROR result = ReadLinesToBoundary(lines, &text, &length, delimiter, end, quotedPrintable);
  if (text == nullptr) return result;
  // A text without a content type (an SMS body) that is well-formed UTF-8 beyond ASCII is
  // UTF-8, as phones write it; other text keeps the default charset.
  if (content->pContentType == nullptr && IsNonAsciiUtf8(text, length)) {
    content->pContentType = SingleString("text/plain; charset=UTF-8");
    if (content->pContentType != nullptr) content->dwFlags |= OSIF_PROP_CHARSET;
  }
  tagProp* body = AppendProp(&content->pBody);
  if (body == nullptr) {
    OSIF_Free(text);
    return OSIF_ERROR_NO_MEMORY;
  }
  AddPropValue(body, text, 0);
  return result;
}

// What a multipart body is reading.
enum class MultipartState { Preamble, PartHeaders, Closed };

}  // namespace

ContentLines::ContentLines(LineReader& reader, const char* firstLine)
    : m_reader(reader), m_first(firstLine != nullptr ? OSIF_StrDup(firstLine) : nullptr), m_firstPending(m_first != nullptr) {}

ContentLines::~ContentLines() { OSIF_Free(m_first); }

char* ContentLines::Next(bool quotedPrintable) {
  if (m_firstPending) {
    m_firstPending = false;
    return m_first;
  }
  return quotedPrintable ? m_reader.ReadLogicalLineInPlace(&kQuotedPrintable, false) : m_reader.ReadRawLineInPlace();
}

char* ContentLines::NextUnfolded() {
  if (m_firstPending) {
    m_firstPending = false;
    return m_first;
  }
  return m_reader.ReadLogicalLineInPlace(&kPlain, true);
}

bool ContentLines::AtEnd(const char* lastLine) const {
  return (lastLine == nullptr || *lastLine == '\0') && m_reader.AtEnd();
}

bool ContentLines::LineCut() const { return m_reader.LineCut(); }

tagMultipartHeader* ParseMultipartHeader(tagString* contentType, tagString* transferEncoding) {
  tagString* type = FindString(contentType, "multipart");
  if (type == nullptr) return nullptr;
  const char* at = FindNoCase(type->pszText, "boundary");
  if (at == nullptr) return nullptr;
  at += std::strlen("boundary");
  while (IsBlank(*at)) ++at;
  if (*at != '=') return nullptr;
  ++at;
  while (IsBlank(*at)) ++at;
  const bool quoted = *at == '"';
  if (quoted) ++at;
  size_t length = 0;
  while (at[length] != '\0' && (quoted ? at[length] != '"' : at[length] != ';' && !IsBlank(at[length]))) ++length;
  // Without a boundary the parts cannot be told apart: the content is then read as one part.
  if (length == 0) return nullptr;

  tagMultipartHeader* header = NewMultipartHeader(nullptr);
  char* boundary = OSIF_StrNDup(at, length);
  tagString* node = boundary != nullptr ? NewString(nullptr) : nullptr;
  if (header == nullptr || node == nullptr) {
    OSIF_Free(header);
    OSIF_Free(boundary);
    return nullptr;
  }
  node->pszText = boundary;
  static constexpr std::pair<const char*, DWORD> kKinds[] = {{"mixed", OSIF_MULTIPART_MIXED},
                                                            {"alternative", OSIF_MULTIPART_ALTERNATIVE},
                                                            {"digest", OSIF_MULTIPART_DIGEST},
                                                            {"parallel", OSIF_MULTIPART_PARALLEL}};
  header->dwKind = OSIF_MULTIPART_OTHER;
  for (const auto& [word, kind] : kKinds)
    if (ContainsNoCase(type->pszText, word)) {
      header->dwKind = kind;
      break;
    }
  header->pBoundary = node;
  header->pContentType = contentType;
  header->pTransferEncoding = transferEncoding;
  return header;
}

tOSIF_ERROR CopyLinesToBoundary(ContentLines& lines, FILE* output, const char* delimiter, PartEnd* end) {
  size_t written = 0;
  size_t dropped = 0;
  bool writeFailed = false;
  tOSIF_ERROR status = OSIF_OBJECT_COMPLETE;
  for (;;) {
    const char* line = lines.Next(false);
    if (lines.AtEnd(line)) {
      *end = PartEnd::EndOfFile;
      ReportEndOfFile();
      return OSIF_ERROR_EOF;
    }
    if (line == nullptr) {
      status = OSIF_OBJECT_WARNINGS;  // a line lost to memory
      continue;
    }
    if (lines.LineCut()) status = OSIF_OBJECT_WARNINGS;
    if (EndsPart(line, delimiter, end)) break;
    const size_t length = std::strlen(line);
    if (written + length + 1 > OSIF_MAX_CONTENT_BYTES) {
      dropped += length + 1;
    } else if (!writeFailed) {
      writeFailed = std::fwrite(line, 1, length, output) != length || std::fputc('\n', output) == EOF;
      written += length + 1;
    }
  }
  if (writeFailed) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - Cannot write the content of a vMsg part to its temporary file");
    return OSIF_ERROR_FAILURE;
  }
  if (dropped > 0) {
    ReportCutContent(dropped);
    status = OSIF_OBJECT_WARNINGS;
  }
  return status;
}

tOSIF_ERROR ReadLinesToBoundary(ContentLines& lines, char** text, size_t* length, const char* delimiter, PartEnd* end,
                                bool quotedPrintable) {
  *text = nullptr;
  *length = 0;
  GrowingText joined;
  bool outOfMemory = false;
  bool first = true;
  tOSIF_ERROR status = OSIF_OBJECT_COMPLETE;
  for (;;) {
    const char* line = lines.Next(quotedPrintable);
    if (lines.AtEnd(line)) {
      *end = PartEnd::EndOfFile;
      ReportEndOfFile();
      return OSIF_ERROR_EOF;
    }
    if (line == nullptr) {
      outOfMemory = true;
      continue;
    }
    if (lines.LineCut()) status = OSIF_OBJECT_WARNINGS;
    if (EndsPart(line, delimiter, end)) break;
    // Once memory ran out the lines are still read to the boundary, so that reading goes on.
    if (outOfMemory) continue;
    if (!first) outOfMemory = !joined.Append("\r\n", 2);
    first = false;
    if (!outOfMemory) outOfMemory = !joined.Append(line, std::strlen(line));
  }
  if (outOfMemory) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - Memory allocation error");
    return OSIF_ERROR_NO_MEMORY;
  }
  if (joined.Dropped() > 0) {
    ReportCutContent(joined.Dropped());
    status = OSIF_OBJECT_WARNINGS;
  }
  *length = joined.Length();
  *text = joined.Take();
  if (*text == nullptr) return OSIF_ERROR_NO_MEMORY;
  return status;
}

tOSIF_ERROR ReadContentPart(ContentLines& lines, tagContent** out, tagString* contentType, tagString* transferEncoding,
                            const char* delimiter, PartEnd* end) {
  tagContent* content = NewContent(nullptr);
  if (content == nullptr) {
    FreeStringList(contentType);
    FreeStringList(transferEncoding);
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - Memory allocation error");
    return OSIF_ERROR_NO_MEMORY;
  }
  content->pContentType = contentType;
  content->pTransferEncoding = transferEncoding;
  content->dwFlags = FlagsOfPart(contentType, transferEncoding);
  *out = content;
  if ((content->dwFlags & OSIF_PROP_BASE64) != 0) return ReadBase64Part(lines, content, delimiter, end);
  return ReadTextPart(lines, content, delimiter, end);
}

tOSIF_ERROR ReadMultipartContent(ContentLines& lines, const tagMultipartHeader* header, tagContent** chain) {
  const char* boundary = header->pBoundary != nullptr ? header->pBoundary->pszText : nullptr;
  if (boundary == nullptr) return OSIF_ERROR_FAILURE;
  OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Parsing Multipart Content (boundary='%s')", boundary);
  const size_t boundaryLength = std::strlen(boundary);
  char* delimiter = static_cast<char*>(OSIF_Alloc(boundaryLength + 3));
  if (delimiter == nullptr) return OSIF_ERROR_NO_MEMORY;
  std::memcpy(delimiter, "--", 2);
  std::memcpy(delimiter + 2, boundary, boundaryLength + 1);

  tagContent** tail = chain;
  while (*tail != nullptr) tail = &(*tail)->pNext;
  tagString* partType = nullptr;
  tagString* partEncoding = nullptr;
  MultipartState state = MultipartState::Preamble;
  tOSIF_ERROR status = OSIF_OBJECT_COMPLETE;
  for (;;) {
    char* line = state == MultipartState::PartHeaders ? lines.NextUnfolded() : lines.Next(false);
    if (lines.AtEnd(line)) {
      ReportEndOfFile();
      status = OSIF_ERROR_EOF;
      break;
    }
    if (line == nullptr) {
      status = OSIF_ERROR_NO_MEMORY;
      break;
    }
    if (IsEndOfBody(line)) {
      // The closing delimiter never came: what was read is kept, the rest was not there.
      if (state != MultipartState::Closed) {
        OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Warning - vMsg content ends without its closing boundary");
        status = OSIF_OBJECT_WARNINGS;
      }
      break;
    }
    if (state == MultipartState::Preamble) {
      PartEnd end = PartEnd::Boundary;
      if (EndsPart(line, delimiter, &end)) state = end == PartEnd::LastBoundary ? MultipartState::Closed : MultipartState::PartHeaders;
      continue;
    }
    if (state == MultipartState::Closed) continue;  // the epilogue
    if (*line != '\0') {
      char name[OSIF_NAME_CHARS];
      char params[OSIF_PARAM_CHARS];
      const char* value = HeaderValue(SplitPropertyLine(name, params, line));
      CompactBlanks(name);
      tagString** held = EqualsNoCase(name, "CONTENT-TYPE")                ? &partType
                         : EqualsNoCase(name, "CONTENT-TRANSFER-ENCODING") ? &partEncoding
                                                                           : nullptr;
      if (held == nullptr) {
        // Other part headers (Content-Disposition, Content-ID, ...) are noted; the part is read.
        OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Warning - Parser encountered unexpected property: '%s'", name);
        status = OSIF_OBJECT_WARNINGS;
        continue;
      }
      FreeStringList(*held);
      *held = SingleString(value);
      continue;
    }
    PartEnd end = PartEnd::Boundary;
    const tOSIF_ERROR part = ReadContentPart(lines, tail, partType, partEncoding, delimiter, &end);
    partType = partEncoding = nullptr;
    if (*tail != nullptr) tail = &(*tail)->pNext;
    if (part != OSIF_OBJECT_COMPLETE && part != OSIF_OBJECT_WARNINGS) {
      status = part;
      break;
    }
    if (part == OSIF_OBJECT_WARNINGS) status = OSIF_OBJECT_WARNINGS;
    if (end == PartEnd::EndOfBody) {
      OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Warning - vMsg content ends without its closing boundary");
      status = OSIF_OBJECT_WARNINGS;
      break;
    }
    if (end == PartEnd::LastBoundary) state = MultipartState::Closed;
  }
  FreeStringList(partType);
  FreeStringList(partEncoding);
  OSIF_Free(delimiter);
  return status;
}

tOSIF_ERROR ReadBodyContent(ContentLines& lines, tagString* contentType, tagString* transferEncoding,
                            tagMultipartHeader** header, tagContent** chain) {
  if (header == nullptr || chain == nullptr) {
    FreeStringList(contentType);
    FreeStringList(transferEncoding);
    return OSIF_ERROR_FAILURE;
  }
  *header = ParseMultipartHeader(contentType, transferEncoding);
  if (*header != nullptr) return ReadMultipartContent(lines, *header, chain);
  tagContent** tail = chain;
  while (*tail != nullptr) tail = &(*tail)->pNext;
  PartEnd end = PartEnd::EndOfBody;
  return ReadContentPart(lines, tail, contentType, transferEncoding, nullptr, &end);
}
