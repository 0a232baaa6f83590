// The note reader.
#include "pim/vnote_reader.h"

#include <cstring>

#include "pim/line_reader.h"
#include "pim/object_release.h"
#include "pim/osif_alloc.h"
#include "pim/osif_log.h"
#include "pim/osif_text.h"
#include "pim/prop_list.h"
#include "pim/property_line.h"
#include "pim/record_arena.h"
#include "pim/store_loop.h"
#include "pim/value_temp_file.h"

namespace {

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
  tagProp* prop = ends.Append(list);
  char* text = prop != nullptr ? OSIF_StrDup(value) : nullptr;
  if (text == nullptr) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - Memory allocation error");
    *status = OSIF_OBJECT_WARNINGS;
    return;
  }
  ParsePropParams(params, prop);
  if ((prop->dwFlags & OSIF_PROP_BASE64) != 0) {
    OSIF_Free(text);
    if (ValueToTempFile(value, prop) != OSIF_OBJECT_COMPLETE) *status = OSIF_OBJECT_WARNINGS;
    return;
  }
  AddPropValue(prop, text, 0);
}

enum class StartLine { Note, OtherObject, Other };

// What the first line of an object starts: a note is "BEGIN" with the value (blanks removed)
// "VNOTE". The name is left in name.
StartLine KindOfStartLine(char* line, char (&name)[OSIF_NAME_CHARS]) {
  char params[OSIF_PARAM_CHARS];
  char* value = SplitPropertyLine(name, params, line);
  CompactBlanks(name);
  if (GetVNoteTokenId(name) != VNOTE_TOKEN_BEGIN) return StartLine::Other;
  return EqualsNoCase(CompactBlanks(value), "VNOTE") ? StartLine::Note : StartLine::OtherObject;
}

}  // namespace

int GetVNoteTokenId(const char* name) {
  if (name == nullptr) return VNOTE_TOKEN_UNKNOWN;
  for (const NoteName& entry : kNoteNames)
    if (EqualsNoCase(name, entry.name)) return entry.token;
  return VNOTE_TOKEN_UNKNOWN;
}

tOSIF_ERROR ReadVNote(LineReader& reader, tagvObject* object, RecordArena* arena) {
  NoteListEnds ends(object->note.pLists);
  tOSIF_ERROR status = OSIF_OBJECT_COMPLETE;
  int depth = 1;
  bool ended = false;
  bool versionSeen = false;

  while (!ended) {
    PropertyLine line;
    const LineRead read = ReadPropertyLine(reader, "vNote", &line, &status);
    if (read == LineRead::EndOfFile) break;
    if (read == LineRead::Skipped) continue;
    const char* name = line.name;
    const char* params = line.params;
    char* value = line.value;
    const int token = GetVNoteTokenId(name);
    switch (token) {
      case VNOTE_TOKEN_UNKNOWN:
        OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Warning - Parser encountered unknown property: '%s'", name);
        status = OSIF_OBJECT_WARNINGS;
        break;
      case VNOTE_TOKEN_BEGIN:
        ++depth;  // an embedded object: its properties are skipped
        break;
      case VNOTE_TOKEN_END:
        if (depth == 1) ended = true;
        --depth;
        break;
      case VNOTE_TOKEN_VERSION:
        versionSeen = true;
        if (depth == 1) {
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
        RecordArenaFill fill(arena);
        StoreProperty(ends, ListOfToken(token), params, value, &status);
        break;
      }
    }
  }
  if (ended && versionSeen) return status;
  OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vNote missing END tag or does not contain required VERSION property");
  return OSIF_ERROR_EOF;
}

tOSIF_ERROR OSIF_ParseVNotes(FILE* file, tOSIF_OBJECT_CALLBACK callback, void* userData) {
  if (file == nullptr || std::feof(file)) return OSIF_ERROR_EOF;
  auto* object = static_cast<tagvObject*>(OSIF_Alloc(sizeof(tagvObject)));
  if (object == nullptr) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - Memory allocation error");
    return OSIF_ERROR_NO_MEMORY;
  }
  LineReader reader(file);
  RecordArena arena;                          // the lists of one note at a time
  tOSIF_ERROR status = OSIF_OBJECT_COMPLETE;  // 18 or 19, as the callback is told
  bool refusedSome = false;                   // a note ended the parse's result at 20
  bool outOfMemory = false;
  size_t objects = 0;

  for (bool first = true;; first = false) {
    char* line = nullptr;
    const StoreLine read = ReadStoreLine(reader, first, &line);
    outOfMemory = read == StoreLine::OutOfMemory;
    if (read != StoreLine::Line) break;
    if (reader.LineCut()) status = OSIF_OBJECT_WARNINGS;
    char name[OSIF_NAME_CHARS];
    const StartLine kind = KindOfStartLine(line, name);
    OSIF_Free(line);
    if (kind != StartLine::Note) {
      if (objects == 0 && !refusedSome) break;  // not a note file
      // Lines and other objects between notes are skipped so that the notes after them are
      // still read.
      OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Warning - Parser encountered unknown property: '%s'", name);
      if (kind == StartLine::OtherObject) SkipObjectRest(reader);
      status = OSIF_OBJECT_WARNINGS;
      continue;
    }
    std::memset(object, 0, sizeof(*object));
    const tOSIF_ERROR objectResult = ReadVNote(reader, object, &arena);
    if (objectResult == OSIF_ERROR_EOF) {
      // Cut off by the end of the file, or refused and read past: no callback.
      FreeObject(OSIF_STORE_NOTES, object);
      arena.Reset();
      refusedSome = true;
      if (reader.AtEnd()) break;
      continue;
    }
    if (objectResult == OSIF_OBJECT_WARNINGS) status = OSIF_OBJECT_WARNINGS;
    if (callback != nullptr) callback(OSIF_STORE_NOTES, object, status, userData);
    FreeObject(OSIF_STORE_NOTES, object);
    arena.Reset();
    ++objects;
  }
  OSIF_Free(object);

  if (objects == 0 && !refusedSome) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vNote does not have a BEGIN tag");
    return OSIF_ERROR_EOF;
  }
  // A file that could not be read to its end is not complete, whatever came before.
  return (refusedSome || outOfMemory || reader.ReadFailed()) ? OSIF_ERROR_EOF : status;
}
