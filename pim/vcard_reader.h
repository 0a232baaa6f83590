// The contact reader: vCard 2.1 and 3.0 objects, one at a time, into tagvObject records.
#pragma once

#include <cstdio>

#include "pim/osif_types.h"

class LineReader;
class RecordArena;

// Reads every vCard of the open stream, from its position on, and hands each to the callback
// (store 0; the record and every list node and text in it are released when the callback
// returns: keep copies, not pointers). A missing callback is allowed.
// 18, 19 when some object had warnings, 20 for no object, a missing END or a refused object
// (the objects after a refused one are still read and delivered) or a stream that cannot be
// read, 11 when out of memory. The bytes read ahead go back to a seekable stream.
tOSIF_ERROR OSIF_ParseVCards(FILE* file, tOSIF_OBJECT_CALLBACK callback, void* userData);

// Reads one vCard into the record, after its BEGIN line; its lists are built in the arena when
// one is given (released with FreeObject, reclaimed by the arena's Reset), else on the heap.
tOSIF_ERROR ReadVCard(LineReader& reader, tagvObject* object, RecordArena* arena = nullptr);

// Gives the values of a UTF-8 format (vCard 3.0, vCalendar 2.0) without CHARSET parameter the
// code page UTF-8 when they are well-formed UTF-8 beyond ASCII.
void MarkUtf8Values(tagProp* const* lists, size_t count);
