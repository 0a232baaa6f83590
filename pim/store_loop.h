// What the store loops of the readers share: reading the line that starts the next object,
// skipping what lies between objects, and reading past an object the reader refused.
#pragma once

class LineReader;

enum class StoreLine { Line, EndOfFile, OutOfMemory };

// The next line that is not blank (blank lines between objects carry nothing). The first line
// of a file loses a UTF-8 byte order mark. The line is OSIF_Alloc'd for the caller.
StoreLine ReadStoreLine(LineReader& reader, bool firstOfFile, char** line);
// Reads the rest of an object (after its BEGIN) up to and including its END, nested BEGIN /
// END pairs included, so that the next object of the file can be read.
void SkipObjectRest(LineReader& reader);
