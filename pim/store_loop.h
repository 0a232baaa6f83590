// What the store loops of the readers share: reading the line that starts the next object,
// skipping what lies between objects, reading past an object the reader refused, and the loop
// itself for the readers whose objects stand alone (notes, messages).
#pragma once

#include <cstdio>

#include "pim/osif_types.h"

class LineReader;
class RecordArena;

enum class StoreLine { Line, EndOfFile, OutOfMemory };

// The next line that is not blank (blank lines between objects carry nothing). The first line
// of a file loses a UTF-8 byte order mark. The line is OSIF_Alloc'd for the caller.
StoreLine ReadStoreLine(LineReader& reader, bool firstOfFile, char** line);
// Reads the rest of an object (after its BEGIN) up to and including its END, nested BEGIN /
// END pairs included, so that the next object of the file can be read.
void SkipObjectRest(LineReader& reader);
// Reads up to and including the line "END:<objectName>" (any case, blanks ignored), wherever
// inside the object the reader stopped.
void SkipPastEnd(LineReader& reader, const char* objectName);

// One kind of object a store loop reads.
struct StoreObjectKind {
  const char* beginValue;      // the value of its BEGIN line: "VNOTE", "VMSG"
  const char* noBeginMessage;  // logged when the stream holds no such object
  // Reads one object after its BEGIN line; 18 and 19 deliver it, anything else refuses it (the
  // reader has read past it unless the input ended).
  tOSIF_ERROR (*read)(LineReader& reader, tagvObject* object, RecordArena* arena);
  tOSIF_STOREID (*storeOf)(const tagvObject* object);  // where a read object belongs
};

// Reads every object of the kind from the stream's position on and hands each to the callback
// (the record is released when the callback returns; a missing callback is allowed). Lines and
// other objects between objects are skipped with a warning, and a refused object does not stop
// the objects after it. 18, 19 when some object had warnings, 20 for no object, a refused one
// or a stream that cannot be read to its end, 11 when out of memory.
tOSIF_ERROR ParseStoreObjects(FILE* file, const StoreObjectKind& kind, tOSIF_OBJECT_CALLBACK callback, void* userData);
