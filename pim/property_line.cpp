// The next property line of an object, shared by the contact, calendar and note readers.
#include "pim/property_line.h"

#include "pim/osif_log.h"
#include "pim/osif_text.h"

LineRead ReadPropertyLine(LineReader& reader, const char* kind, PropertyLine* line, tOSIF_ERROR* status) {
  line->text = reader.ReadLogicalLineInPlace(nullptr, false);
  if (line->text == nullptr) {
    *status = OSIF_OBJECT_WARNINGS;
    return reader.AtEnd() ? LineRead::EndOfFile : LineRead::Skipped;
  }
  if (reader.LineCut()) *status = OSIF_OBJECT_WARNINGS;
  if (*line->text == '\0') {
    line->text = nullptr;
    if (reader.AtEnd()) return LineRead::EndOfFile;
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Warning - Parser encounted a blank line in %s", kind);
    *status = OSIF_OBJECT_WARNINGS;
    return LineRead::Skipped;
  }
  line->value = SplitPropertyLine(line->name, line->params, line->text);
  CompactBlanks(line->name);
  CompactBlanks(line->params);
  return LineRead::Property;
}
