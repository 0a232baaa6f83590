// The note reader.
#include "pim/vnote_reader.h"

#include "pim/line_reader.h"
#include "pim/osif_alloc.h"
#include "pim/osif_log.h"
#include "pim/osif_text.h"
#include "pim/prop_list.h"
#include "pim/property_line.h"
#include "pim/record_arena.h"
#include "pim/store_loop.h"
#include "pim/value_temp_file.h"

namespace {

// The newest version ReadVNote accepts. Versions are compared as numbers, so 1.0 and 1.1 pass,
// while 2.1, or text that reads as 0, is refused.
constexpr double kNewestVersion = 1.1;

struct NoteName {
  const char* name;
  int token;
};

constexpr NoteName kNoteNames[] = {
    {"BEGIN", VNOTE_TOKEN_BEGIN},
    {"X-IRMC-LUID", VNOTE_TOKEN_X_IRMC_LUID},
    {"VERSION", VNOTE_TOKEN_VERSION},
    {"DCREATED", VNOTE_TOKEN_DCREATED},
    {"LAST-MODIFIED", VNOTE_TOKEN_LAST_MODIFIED},
    {"SUMMARY", VNOTE_TOKEN_SUMMARY},
    {"BODY", VNOTE_TOKEN_BODY},
    {"CATEGORIES", VNOTE_TOKEN_CATEGORIES},
    {"CLASS", VNOTE_TOKEN_CLASS},
    {"END", VNOTE_TOKEN_END},
};

// Gives -1 for a token that has no list. ReadVNote handles those tokens in cases of its own, so
// the index that reaches Append is one of the six; a new token in the name table needs a case here
// or there.
int ListOfToken(int token) {
  switch (token) {
    case VNOTE_TOKEN_DCREATED: return VNOTE_DCREATED;
    case VNOTE_TOKEN_LAST_MODIFIED: return VNOTE_LAST_MODIFIED;
    case VNOTE_TOKEN_CATEGORIES: return VNOTE_CATEGORIES;
    case VNOTE_TOKEN_CLASS: return VNOTE_CLASS;
    case VNOTE_TOKEN_BODY: return VNOTE_BODY;
    case VNOTE_TOKEN_SUMMARY: return VNOTE_SUMMARY;
    default: return -1;
  }
}

using NoteListEnds = PropListEnds<VNOTE_LIST_COUNT>;

// The whole value is kept as value 0: a note's body is free text, and cutting it at ";" as a
// contact's structured values are cut would lose everything after its first semicolon.
void StoreProperty(NoteListEnds& ends, int list, const char* params, const char* value, tOSIF_ERROR* status) {
  // The property joins its list before its text is known to be copied, so on a failed copy it
  // stays there without a value. The note then continues with a warning.
  tagProp* prop = ends.Append(list);
  char* text = prop != nullptr ? OSIF_StrDup(value) : nullptr;
  if (text == nullptr) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - Memory allocation error");
    *status = OSIF_OBJECT_WARNINGS;
    return;
  }
  // The parameters come first because they set the flag that tells whether the value is Base64.
  ParsePropParams(params, prop);
  // A Base64 value is written to a file from the caller's text, so the copy made above is not
  // needed and is freed here.
  if ((prop->dwFlags & OSIF_PROP_BASE64) != 0) {
    OSIF_Free(text);
    if (ValueToTempFile(value, prop) != OSIF_OBJECT_COMPLETE) *status = OSIF_OBJECT_WARNINGS;
    return;
  }
  AddPropValue(prop, text, 0);
}

}  // namespace

int GetVNoteTokenId(const char* name) {
  if (name == nullptr) return VNOTE_TOKEN_UNKNOWN;
  for (const NoteName& entry : kNoteNames)
    if (EqualsNoCase(name, entry.name)) return entry.token;
  return VNOTE_TOKEN_UNKNOWN;
}

// The caller has already consumed the BEGIN line, which is why depth starts at 1. Warnings gather
// in status while reading goes on; a refused version, a missing END or a missing VERSION gives
// OSIF_ERROR_EOF instead.
tOSIF_ERROR ReadVNote(LineReader& reader, tagvObject* object, RecordArena* arena) {
  NoteListEnds ends(object->note.pLists);
  tOSIF_ERROR status = OSIF_OBJECT_COMPLETE;
  int depth = 1;
  bool ended = false;
  bool versionSeen = false;

  while (!ended) {
    PropertyLine line;
    const LineRead read = ReadPropertyLine(reader, "vNote", &line, &status);
    // Leaves the loop with ended still false, so a note cut off by the end of the stream fails the
    // check below.
    if (read == LineRead::EndOfFile) break;
    if (read == LineRead::Skipped) continue;
    const char* name = line.name;
    const char* params = line.params;
    char* value = line.value;
    const int token = GetVNoteTokenId(name);
    switch (token) {
      case VNOTE_TOKEN_UNKNOWN:
        OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Warning - Parser encountered unknown property: '%s'", name);
        // An unknown name costs only its own line: the note is still read to its END.
        status = OSIF_OBJECT_WARNINGS;
        break;
      case VNOTE_TOKEN_BEGIN:
        ++depth;  // an embedded object: its properties are skipped
        break;
      case VNOTE_TOKEN_END:
        // Tested before the decrement, so only the note's own END stops the loop. With one
        // embedded object, depth goes 1, 2, 1, and the second END finds 1.
        if (depth == 1) ended = true;
        --depth;
        break;
      case VNOTE_TOKEN_VERSION:
        versionSeen = true;
        if (depth == 1) {
          // Copied before the check because the error message prints the stored text.
          CopyBounded(object->szVersion, value, OSIF_VERSION_CHARS);
          const double version = LeadingNumber(value);
          if (version == 0 || !IsAtLeast(kNewestVersion, version)) {
            OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vNote version '%s' is not supported", object->szVersion);
            // The rest of the refused note is read past, so that the notes after it are read.
            SkipObjectRest(reader);
            return OSIF_ERROR_EOF;
          }
        }
        break;
      case VNOTE_TOKEN_X_IRMC_LUID:
        if (depth == 1) CopyBounded(object->szLuid, value, OSIF_LUID_CHARS);
        break;
      default: {
        if (depth != 1) break;
        // The braces end the fill's life right after this one property is stored.
        RecordArenaFill fill(arena);
        StoreProperty(ends, ListOfToken(token), params, value, &status);
        break;
      }
    }
  }
  // A note that reached its END without a VERSION line is refused even though its lists are
  // filled.
  if (ended && versionSeen) return status;
  OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vNote missing END tag or does not contain required VERSION property");
  return OSIF_ERROR_EOF;
}

tOSIF_ERROR OSIF_ParseVNotes(FILE* file, tOSIF_OBJECT_CALLBACK callback, void* userData) {
  static constexpr StoreObjectKind kNotes = {
      "VNOTE", "OSIF:  Error - vNote does not have a BEGIN tag",
      [](LineReader& reader, tagvObject* object, RecordArena* arena) { return ReadVNote(reader, object, arena); },
      [](const tagvObject*) { return OSIF_STORE_NOTES; }};
  return ParseStoreObjects(file, kNotes, callback, userData);
}
