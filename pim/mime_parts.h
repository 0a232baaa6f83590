// The MIME content of a message body: the multipart header, content parts read up to their
// boundary (text as the body's value 0, BASE64 into a temporary file), and the dispatch that
// reads a body's content either way.
#pragma once

#include <cstddef>
#include <cstdio>

#include "pim/osif_types.h"

class LineReader;
class RecordArena;

// The most bytes one content part keeps, as text or in its file; the rest is read and dropped.
inline constexpr size_t OSIF_MAX_CONTENT_BYTES = 16 * 1024 * 1024;

// How the lines of a content part ended: at a boundary line, at the closing one ("--" after the
// boundary), at the body's END (every part ends there, so that a lost boundary cannot swallow
// the rest of the file), or at the end of the input.
enum class PartEnd { Boundary, LastBoundary, EndOfBody, EndOfFile };

// The content lines of one body: the reader's lines after a first line already read (an SMS
// text that follows its header lines without an empty line).
class ContentLines {
 public:
  ContentLines(LineReader& reader, const char* firstLine);
  ~ContentLines();
  ContentLines(const ContentLines&) = delete;
  ContentLines& operator=(const ContentLines&) = delete;

  // The next line, valid until the next one is read: physical lines as written, or (with
  // quotedPrintable) joined at soft line breaks only. Empty at the end of the input (see
  // AtEnd); none when memory runs out.
  char* Next(bool quotedPrintable);
  // The next line with folded lines joined (part headers).
  char* NextUnfolded();
  // Whether the last line read was the end of the input.
  bool AtEnd(const char* lastLine) const;
  // Whether the last line lost bytes past the longest line.
  bool LineCut() const;

 private:
  LineReader& m_reader;
  char* m_first;  // the first line, or none
  bool m_firstPending;
};

// None unless the content type contains "multipart" and names a boundary. The header takes over
// both lists when it is made.
tagMultipartHeader* ParseMultipartHeader(tagString* contentType, tagString* transferEncoding);
// Reads the parts after the body's header lines up to the body's END, appending them to the
// chain. 18; 19 when some part had warnings; 20 at the end of the input; 1, 7 or 11 when a part
// cannot be kept.
tOSIF_ERROR ReadMultipartContent(ContentLines& lines, const tagMultipartHeader* header, tagContent** chain);
// Reads one part up to the delimiter (none: up to the body's END) into *out, which takes over
// both lists. 18; 19 when it was cut; 20 at the end of the input; 1 when no temporary file can
// be made or written, 7 when it cannot be opened, 11 when out of memory.
tOSIF_ERROR ReadContentPart(ContentLines& lines, tagContent** out, tagString* contentType, tagString* transferEncoding,
                            const char* delimiter, PartEnd* end);
// The content of a body whose header lines gave the two lists (either may be none): multipart
// parts with *header set, else one part. 1 when an out parameter is missing.
tOSIF_ERROR ReadBodyContent(ContentLines& lines, tagString* contentType, tagString* transferEncoding,
                            tagMultipartHeader** header, tagContent** chain);
// Writes every physical line up to the delimiter, each followed by "\n", to the output. 18; 19
// when it was cut at OSIF_MAX_CONTENT_BYTES; 1 when a write failed (the lines are still read).
tOSIF_ERROR CopyLinesToBoundary(ContentLines& lines, FILE* output, const char* delimiter, PartEnd* end);
// The lines up to the delimiter joined by CR LF, in *text (OSIF_Alloc'd, *length bytes and a
// terminator). 18; 19 when cut at OSIF_MAX_CONTENT_BYTES; 11 when out of memory (*text none).
tOSIF_ERROR ReadLinesToBoundary(ContentLines& lines, char** text, size_t* length, const char* delimiter, PartEnd* end,
                                bool quotedPrintable);
