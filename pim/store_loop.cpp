// Shared steps of the store loops.
#include "pim/store_loop.h"

#include <cstring>

#include "pim/line_reader.h"
#include "pim/osif_alloc.h"
#include "pim/osif_text.h"

namespace {
bool IsBlankLine(const char* line) {
  for (; *line != '\0'; ++line)
    if (*line != ' ' && *line != '\t') return false;
  return true;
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
