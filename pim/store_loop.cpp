// Shared steps of the store loops.
#include "pim/store_loop.h"

#include <cstring>

#include "pim/line_reader.h"
#include "pim/object_release.h"
#include "pim/osif_alloc.h"
#include "pim/osif_log.h"
#include "pim/osif_text.h"
#include "pim/record_arena.h"

namespace {
bool IsBlankLine(const char* line) {
  for (; *line != '\0'; ++line)
    if (*line != ' ' && *line != '\t') return false;
  return true;
}

enum class StartLine { Object, OtherObject, Other };

// What the first line of an object starts: "BEGIN" with the kind's value (blanks removed). The
// name is left in name.
StartLine KindOfStartLine(char* line, const char* beginValue, char (&name)[OSIF_NAME_CHARS]) {
  char params[OSIF_PARAM_CHARS];
  char* value = SplitPropertyLine(name, params, line);
  CompactBlanks(name);
  if (!EqualsNoCase(name, "BEGIN")) return StartLine::Other;
  return EqualsNoCase(CompactBlanks(value), beginValue) ? StartLine::Object : StartLine::OtherObject;
}
}  // namespace

StoreLine ReadStoreLine(LineReader& reader, bool firstOfFile, char** line) {
  for (;;) {
    char* text = reader.ReadLogicalLine(nullptr, false);
    if (text == nullptr) return StoreLine::OutOfMemory;
    if (firstOfFile && std::strncmp(text, "\xEF\xBB\xBF", 3) == 0) std::memmove(text, text + 3, std::strlen(text + 3) + 1);
    firstOfFile = false;
    if (!IsBlankLine(text)) {
      *line = text;
      return StoreLine::Line;
    }
    OSIF_Free(text);
    if (reader.AtEnd()) return StoreLine::EndOfFile;
  }
}

void SkipObjectRest(LineReader& reader) {
  int depth = 1;
  while (depth > 0) {
    char* text = reader.ReadLogicalLineInPlace(nullptr, false);
    if (text != nullptr) {
      char name[OSIF_NAME_CHARS];
      char params[OSIF_PARAM_CHARS];
      SplitPropertyLine(name, params, text);
      CompactBlanks(name);
      if (EqualsNoCase(name, "BEGIN")) ++depth;
      if (EqualsNoCase(name, "END")) --depth;
    }
    if (reader.AtEnd()) return;
  }
}

void SkipPastEnd(LineReader& reader, const char* objectName) {
  while (!reader.AtEnd()) {
    // Physical lines: the rest may be content of any shape, and no folding may hide the END.
    char* text = reader.ReadRawLineInPlace();
    if (text == nullptr) continue;
    char name[OSIF_NAME_CHARS];
    char params[OSIF_PARAM_CHARS];
    char* value = SplitPropertyLine(name, params, text);
    if (EqualsNoCase(CompactBlanks(name), "END") && EqualsNoCase(CompactBlanks(value), objectName)) return;
  }
}

tOSIF_ERROR ParseStoreObjects(FILE* file, const StoreObjectKind& kind, tOSIF_OBJECT_CALLBACK callback, void* userData) {
  if (file == nullptr || std::feof(file)) return OSIF_ERROR_EOF;
  auto* object = static_cast<tagvObject*>(OSIF_Alloc(sizeof(tagvObject)));
  if (object == nullptr) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - Memory allocation error");
    return OSIF_ERROR_NO_MEMORY;
  }
  LineReader reader(file);
  RecordArena arena;                          // the lists of one object at a time
  tOSIF_ERROR status = OSIF_OBJECT_COMPLETE;  // 18 or 19, as the callback is told
  bool refusedSome = false;                   // an object ended the parse's result at 20
  bool outOfMemory = false;
  size_t objects = 0;

  for (bool first = true;; first = false) {
    char* line = nullptr;
    const StoreLine read = ReadStoreLine(reader, first, &line);
    outOfMemory = read == StoreLine::OutOfMemory;
    if (read != StoreLine::Line) break;
    if (reader.LineCut()) status = OSIF_OBJECT_WARNINGS;
    char name[OSIF_NAME_CHARS];
    const StartLine start = KindOfStartLine(line, kind.beginValue, name);
    OSIF_Free(line);
    if (start != StartLine::Object) {
      if (objects == 0 && !refusedSome) break;  // not a file of this kind
      // Lines and other objects between objects are skipped so that the objects after them are
      // still read.
      OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Warning - Parser encountered unknown property: '%s'", name);
      if (start == StartLine::OtherObject) SkipObjectRest(reader);
      status = OSIF_OBJECT_WARNINGS;
      continue;
    }
    std::memset(object, 0, sizeof(*object));
    const tOSIF_ERROR objectResult = kind.read(reader, object, &arena);
    const tOSIF_STOREID store = kind.storeOf(object);
    if (objectResult != OSIF_OBJECT_COMPLETE && objectResult != OSIF_OBJECT_WARNINGS) {
      // Cut off by the end of the file, or refused and read past: no callback.
      FreeObject(store, object);
      arena.Reset();
      refusedSome = true;
      if (reader.AtEnd()) break;
      continue;
    }
    if (objectResult == OSIF_OBJECT_WARNINGS) status = OSIF_OBJECT_WARNINGS;
    if (callback != nullptr) callback(store, object, status, userData);
    FreeObject(store, object);
    arena.Reset();
    ++objects;
  }
  OSIF_Free(object);

  if (objects == 0 && !refusedSome) {
    OSIF_Log(OSIF_LOG_ERROR, "%s", kind.noBeginMessage);
    return OSIF_ERROR_EOF;
  }
  // A file that could not be read to its end is not complete, whatever came before.
  return (refusedSome || outOfMemory || reader.ReadFailed()) ? OSIF_ERROR_EOF : status;
}
