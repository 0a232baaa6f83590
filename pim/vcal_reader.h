// The calendar reader: vCalendar 1.0 objects (and the parts of 2.0 files it can skip), each
// event and to-do handed on as its own record.
#pragma once

#include <cstdio>

#include "pim/osif_types.h"

class LineReader;
class RecordArena;

// Reads every calendar of the open stream and hands each entry to the callback (store 1; the
// record and everything in its lists are released when the callback returns). callerText is copied into every record.
// 18, 19 when some calendar had warnings, 20 for no calendar, a missing END, a refused
// calendar (later calendars are still read) or a stream that cannot be read, 11 when out of
// memory. The bytes read ahead go back to a seekable stream.
tOSIF_ERROR OSIF_ParseVCalendars(FILE* file, LPCWSTR callerText, tOSIF_OBJECT_CALLBACK callback, void* userData);

// Reads one calendar after its BEGIN line, calling the callback once per entry. Entry lists are
// built in the arena when one is given (reset after each entry), else on the heap.
tOSIF_ERROR ReadVCalendar(LineReader& reader, tagvObject* object, tOSIF_OBJECT_CALLBACK callback, void* userData,
                          RecordArena* arena = nullptr);
// Reads one event (isEvent) or to-do after its BEGIN line into the entry part of the record.
tOSIF_ERROR ReadVCalEntry(LineReader& reader, tagvObject* object, bool isEvent, RecordArena* arena = nullptr);
