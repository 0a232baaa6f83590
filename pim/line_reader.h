// The line reader and tokenizers of the PIM file formats: physical lines, logical lines
// (folded and soft-broken lines joined), and the split of a property line into name,
// parameters and value.
#pragma once

#include <cstddef>
#include <cstdio>

#include "platform/base/win_types.h"

// Sizes (with the terminator) of the name and parameter buffers of a property line.
inline constexpr size_t OSIF_NAME_CHARS = 52;
inline constexpr size_t OSIF_PARAM_CHARS = 128;
// A logical line longer than this keeps its first bytes; the rest of it is read and dropped.
inline constexpr size_t OSIF_MAX_LINE_BYTES = 16 * 1024 * 1024;

// Encoding flags a caller may give the logical-line reader instead of letting it decide.
inline constexpr BYTE OSIF_LINE_QUOTED_PRINTABLE = 0x1;
inline constexpr BYTE OSIF_LINE_BASE64 = 0x2;

// One physical line (OSIF_Alloc'd, freed by the caller) without its line end. A line ends at
// a line feed, a carriage return, or both; at the end of the file the text is empty (see
// feof). None only when memory runs out (the line is still consumed).
char* ReadRawLine(FILE* file);
// One logical line: quoted-printable lines joined at their soft breaks, other lines joined
// with the following lines that begin with a blank or tab. The encoding comes from
// *encodingFlags when given, else from the first line's name and parameters. With
// stopOnEmptyFirst an empty first line is returned at once.
char* ReadLogicalLine(FILE* file, const BYTE* encodingFlags, bool stopOnEmptyFirst);
// The same line left in the thread's line buffer (not to be freed): valid, and writable, until
// the next line is read on this thread. None only when memory runs out.
char* ReadLogicalLineInPlace(FILE* file, const BYTE* encodingFlags, bool stopOnEmptyFirst);

// Copies source into destination up to one of the delimiters (a backslash before a backslash
// or a delimiter keeps both characters in the token); at most size - 1 bytes, terminated.
// Returns the position of the delimiter or of the end of the source.
const char* CopyToken(char* destination, size_t size, const char* source, const char* delimiters);
// Splits "name;params:value": the name (OSIF_NAME_CHARS) and the parameter text
// (OSIF_PARAM_CHARS, empty when none); returns the value (the end of the line without ":").
char* SplitPropertyLine(char* name, char* params, char* line);
