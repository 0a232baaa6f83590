// The next property line of a contact, calendar or note: the one way the readers take a line,
// so that blank, cut and unreadable lines count alike in every object kind.
#pragma once

#include "pim/line_reader.h"
#include "pim/osif_types.h"

// A line of an object: the name and parameters without blanks, the value as read (in the line
// reader's buffer, valid until the next line is read).
struct PropertyLine {
  char* text = nullptr;
  char name[OSIF_NAME_CHARS];
  char params[OSIF_PARAM_CHARS];
  char* value = nullptr;
};

enum class LineRead { Property, Skipped, EndOfFile };

// Reads the next line; blank, cut and unreadable lines make the status 19 (and blank and
// unreadable ones are skipped). A blank line is logged as being "in <kind>" ("vCard", ...).
LineRead ReadPropertyLine(LineReader& reader, const char* kind, PropertyLine* line, tOSIF_ERROR* status);
