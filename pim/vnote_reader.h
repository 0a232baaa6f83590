// The note reader: vNote 1.1 objects, one at a time, into tagvObject records (store 2).
#pragma once

#include <cstdio>

#include "pim/osif_types.h"

class LineReader;
class RecordArena;

// Note property names and their token numbers.
enum tVNOTE_TOKEN : int {
  VNOTE_TOKEN_UNKNOWN = 0,
  VNOTE_TOKEN_BEGIN = 1,
  VNOTE_TOKEN_X_IRMC_LUID = 2,
  VNOTE_TOKEN_VERSION = 3,
  VNOTE_TOKEN_DCREATED = 4,
  VNOTE_TOKEN_LAST_MODIFIED = 5,
  VNOTE_TOKEN_SUMMARY = 6,
  VNOTE_TOKEN_BODY = 7,
  VNOTE_TOKEN_CATEGORIES = 8,
  VNOTE_TOKEN_CLASS = 9,
  VNOTE_TOKEN_END = 10,
};

// Any letter case; 0 for any other name.
int GetVNoteTokenId(const char* name);

// Reads every vNote of the open stream, from its position on, and hands each to the callback
// (store 2; the record is released when the callback returns). A missing callback is allowed.
// 18, 19 when some object had warnings, 20 for no note, a missing END or a refused note (the
// notes after it are still read and delivered) or a stream that cannot be read, 11 when out of
// memory.
tOSIF_ERROR OSIF_ParseVNotes(FILE* file, tOSIF_OBJECT_CALLBACK callback, void* userData);

// Reads one vNote into the record, after its BEGIN line; lists are built in the arena when one
// is given. Each of the six lists keeps the whole value text as value 0.
tOSIF_ERROR ReadVNote(LineReader& reader, tagvObject* object, RecordArena* arena = nullptr);
