// The line reader and tokenizers of the PIM file formats: physical lines, logical lines
// (folded and soft-broken lines joined), and the split of a property line into name,
// parameters and value.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/base/win_types.h"

// Sizes (with the terminator) of the name and parameter buffers of a property line.
inline constexpr size_t OSIF_NAME_CHARS = 52;
inline constexpr size_t OSIF_PARAM_CHARS = 128;
// A logical line longer than this keeps its first bytes; the rest of it is read and dropped.
inline constexpr size_t OSIF_MAX_LINE_BYTES = 16 * 1024 * 1024;
// The bytes the reader takes from its stream at a time.
inline constexpr size_t OSIF_READ_BLOCK_BYTES = 64 * 1024;

// Encoding flags a caller may give the logical-line reader instead of letting it decide.
inline constexpr BYTE OSIF_LINE_QUOTED_PRINTABLE = 0x1;
inline constexpr BYTE OSIF_LINE_BASE64 = 0x2;

// Reads the lines of a stream through a block buffer of its own: the stream is only ever
// read with fread (under the stream's lock), and the lines are found in the block. When the
// reader ends, the bytes it read ahead go back to a seekable stream, which then stands just
// after the last line read. A stream that cannot be read ends the input as its end does.
class LineReader {
 public:
  explicit LineReader(FILE* file);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // One physical line (OSIF_Alloc'd, freed by the caller) without its line end. A line ends at
  // a line feed, a carriage return, or both; at the end of the input the text is empty (see
  // AtEnd). None only when memory runs out (the line is still consumed).
  char* ReadRawLine();
  // The same line left in the reader's line buffer (not to be freed), as ReadLogicalLineInPlace.
  char* ReadRawLineInPlace();
  // One logical line: quoted-printable lines joined at their soft breaks, other lines joined
  // with the following lines that begin with a blank or tab. The encoding comes from
  // *encodingFlags when given, else from the first line's name and parameters. With
  // stopOnEmptyFirst an empty first line is returned at once.
  char* ReadLogicalLine(const BYTE* encodingFlags, bool stopOnEmptyFirst);
  // The same line left in the reader's line buffer (not to be freed): valid, and writable,
  // until the next line is read. None only when memory runs out.
  char* ReadLogicalLineInPlace(const BYTE* encodingFlags, bool stopOnEmptyFirst);
  // The same, but a first physical line the test refuses is returned as it is, without the
  // lines that continue it (a message body's text line, which is no folded header).
  char* ReadLogicalLineInPlace(const BYTE* encodingFlags, bool stopOnEmptyFirst, bool (*joinsContinuations)(const char* first));

  // Whether the last read ran into the end of the input (or a read error): what follows is
  // empty.
  bool AtEnd() const { return m_ended; }
  // Whether the stream failed to read (the input ended there; a message said why).
  bool ReadFailed() const { return m_readFailed; }
  // Whether the last line was longer than OSIF_MAX_LINE_BYTES and lost its end (a message
  // said which line and how much).
  bool LineCut() const { return m_line.dropped > 0; }

 private:
  // The text of the line being read; large buffers are given back when the next line starts.
  // After a failed growth it keeps consuming input but stores nothing. The steps taken for
  // every line are inline: they are most of the reader's work.
  struct LineBuffer {
    static constexpr size_t kKeptCapacity = 64 * 1024;
    char* data = nullptr;
    size_t length = 0;
    size_t capacity = 0;
    size_t dropped = 0;  // bytes past OSIF_MAX_LINE_BYTES
    bool failed = false;

    ~LineBuffer();
    void Start() {
      if (capacity > kKeptCapacity) GiveBack();
      length = 0;
      dropped = 0;
      failed = false;
    }
    // Room for `needed` bytes, never more than a line may hold and its terminator.
    bool Reserve(size_t needed) { return needed <= capacity || Grow(needed); }
    // Bytes past the longest line are counted and dropped; room for the terminator stays.
    void Append(const char* bytes, size_t count) {
      const size_t room = OSIF_MAX_LINE_BYTES - length;
      const size_t kept = count < room ? count : room;
      dropped += count - kept;
      if (kept == 0 || !Reserve(length + kept + 1)) return;
      std::memcpy(data + length, bytes, kept);
      length += kept;
    }
    // The text, terminated, in the buffer itself; none when memory ran out.
    char* View() {
      if (failed || !Reserve(length + 1)) return nullptr;
      data[length] = '\0';
      return data;
    }
    // A copy of the text for the caller; none when memory ran out.
    char* Release();

   private:
    bool Grow(size_t needed);
    void GiveBack();
  };

  // What a physical line held, stored or not: its length and last byte.
  struct Piece {
    size_t bytes = 0;
    char last = '\0';
  };

  static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
  bool Fill();
  bool NextByteIs(char c) { return (m_position < m_filled || Fill()) && m_block[m_position] == c; }
  Piece ReadPhysicalLine();
  // Whether the next line is a folded continuation (it starts with a blank, which is consumed).
  bool ContinuesFolded() {
    if ((m_position == m_filled && !Fill()) || !IsBlank(m_block[m_position])) return false;
    ++m_position;
    return true;
  }
  void TrimBase64Piece(size_t pieceStart);
  void ReportCut();

  FILE* m_file;
  char* m_block = nullptr;  // OSIF_READ_BLOCK_BYTES; none when memory ran out
  size_t m_position = 0;    // the next unread byte of the block
  size_t m_filled = 0;      // the bytes the block holds
  size_t m_lineFeed = 0;    // the next line feed at or after m_position, or m_filled for none
  bool m_streamDone = false;  // the stream ended or failed: it is not read again
  bool m_ended = false;       // and the block is used up
  bool m_readFailed = false;
  LineBuffer m_line;
};

// Copies source into destination up to one of the delimiters (a backslash before a backslash
// or a delimiter keeps both characters in the token); at most size - 1 bytes, terminated.
// Returns the position of the delimiter or of the end of the source.
const char* CopyToken(char* destination, size_t size, const char* source, const char* delimiters);
// Splits "name;params:value": the name (OSIF_NAME_CHARS) and the parameter text
// (OSIF_PARAM_CHARS, empty when none); returns the value (the end of the line without ":").
char* SplitPropertyLine(char* name, char* params, char* line);
