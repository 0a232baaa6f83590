// The calendar reader.
#include "pim/vcal_reader.h"

#include <algorithm>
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
#include "pim/token_tables.h"
#include "pim/vcard_reader.h"
#include "platform/text/utf.h"

namespace {

// Reads vCalendar text in three layers that share one LineReader and one record.
// OSIF_ParseVCalendars looks for BEGIN lines of calendars, ReadVCalendar walks the lines of one
// calendar, and ReadVCalEntry fills the entry lists of the record from one event or to-do.
// ReadVCalendar hands the record to the callback after an entry, then frees the entry part and
// resets the arena, so the next entry reuses both. Errors travel upwards as status codes: a
// warning is remembered while reading goes on, whereas OSIF_ERROR_EOF ends the calendar concerned.
constexpr double kNewestVersion = 2.0;

// Where a property goes and how many value components SplitPropValues may keep of it. A negative
// list means the property is not stored, and eventOnly keeps it out of to-dos.
struct EntryList {
  int list;
  size_t maxValues;
  bool eventOnly;
};

// Both alarm properties keep four components, the others one. The default answer of -1 must be
// tested before it is used as an index, which ReadVCalEntry does.
EntryList ListOfToken(int token) {
  switch (token) {
    case VCAL_TOKEN_CATEGORIES: return {VCAL_CATEGORIES, 1, false};
    case VCAL_TOKEN_COMPLETED: return {VCAL_COMPLETED, 1, false};
    case VCAL_TOKEN_DESCRIPTION: return {VCAL_DESCRIPTION, 1, false};
    case VCAL_TOKEN_DUE: return {VCAL_DUE, 1, false};
    case VCAL_TOKEN_DTEND: return {VCAL_DTEND, 1, false};
    case VCAL_TOKEN_PRIORITY: return {VCAL_PRIORITY, 1, false};
    case VCAL_TOKEN_DTSTART: return {VCAL_DTSTART, 1, false};
    case VCAL_TOKEN_STATUS: return {VCAL_STATUS, 1, false};
    case VCAL_TOKEN_SUMMARY: return {VCAL_SUMMARY, 1, false};
    case VCAL_TOKEN_CLASS: return {VCAL_CLASS, 1, false};
    case VCAL_TOKEN_LOCATION: return {VCAL_LOCATION, 1, true};
    case VCAL_TOKEN_DALARM: return {VCAL_DALARM, 4, false};
    case VCAL_TOKEN_AALARM: return {VCAL_AALARM, 4, false};
    case VCAL_TOKEN_RRULE: return {VCAL_RRULE, 1, false};
    case VCAL_TOKEN_EXDATE: return {VCAL_EXDATE, 1, false};
    case VCAL_TOKEN_ATTENDEE: return {VCAL_ATTENDEE, 1, false};
    case VCAL_TOKEN_ATTACH: return {VCAL_ATTACH, 1, false};
    case VCAL_TOKEN_MTSTATUS: return {VCAL_MTSTATUS, 1, true};
    default: return {-1, 0, false};
  }
}

// Leaving one of these out costs a to-do or event a warning, not its delivery.
constexpr int kRequiredForTodo[] = {VCAL_CATEGORIES, VCAL_COMPLETED, VCAL_DESCRIPTION, VCAL_DUE,
                                    VCAL_PRIORITY,   VCAL_STATUS,    VCAL_SUMMARY};
constexpr int kRequiredForEvent[] = {VCAL_DESCRIPTION, VCAL_DTSTART};

// Looks at the list heads alone. StoreEntryProperty appends the node before it splits the value,
// so a property with an empty value still counts as present.
template <size_t N>
bool HasAll(const tagvObject* object, const int (&lists)[N]) {
  for (int list : lists)
    if (object->cal.pLists[list] == nullptr) return false;
  return true;
}

// Lowering the status to a warning cannot hide an error here: both readers leave their loop as
// soon as they set OSIF_ERROR_EOF.
void ReportUnknown(const char* name, tOSIF_ERROR* status) {
  OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Warning - vCalendar contains unknown property: '%s'", name);
  *status = OSIF_OBJECT_WARNINGS;
}

using EntryListEnds = PropListEnds<VCAL_LIST_COUNT>;

// Must run inside a RecordArenaFill when the entry is built in an arena. If no node can be made,
// the property is dropped and the entry goes on with a warning.
void StoreEntryProperty(EntryListEnds& ends, const EntryList& target, const char* params, const char* value,
                        tOSIF_ERROR* status) {
  tagProp* prop = ends.Append(target.list);
  if (prop == nullptr) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - Memory allocation error");
    *status = OSIF_OBJECT_WARNINGS;
    return;
  }
  ParsePropParams(params, prop);
  SplitPropValues(value, target.maxValues, prop);
}

}  // namespace

// The caller has already consumed the BEGIN line, so depth starts at 1. A nested BEGIN raises it,
// and properties below the first level are passed over: with an alarm block inside an event, depth
// goes 1, 2, 1, and the next END closes the event.
tOSIF_ERROR ReadVCalEntry(LineReader& reader, tagvObject* object, bool isEvent, RecordArena* arena) {
  EntryListEnds ends(object->cal.pLists);
  tOSIF_ERROR status = OSIF_OBJECT_COMPLETE;
  int depth = 1;
  bool ended = false;
  while (!ended) {
    PropertyLine line;
    // Takes the status by pointer, so trouble with a line ends up in the same result as trouble
    // with a property.
    const LineRead read = ReadPropertyLine(reader, "vCalendar", &line, &status);
    if (read == LineRead::EndOfFile) break;
    if (read == LineRead::Skipped) continue;
    const int token = GetVCalTokenId(line.name);
    switch (token) {
      case VCAL_TOKEN_UNKNOWN:
        ReportUnknown(line.name, &status);
        break;
      case VCAL_TOKEN_BEGIN:
        ++depth;
        break;
      case VCAL_TOKEN_END:
        // The value of END is not compared; nesting alone decides which object it closes. The
        // entry type is set here, so an entry cut off by the end of the file does not get one.
        if (depth == 1) {
          ended = true;
          object->cal.bEntryType = isEvent ? VCAL_ENTRY_EVENT : VCAL_ENTRY_TODO;
        }
        --depth;
        break;
      case VCAL_TOKEN_X_IRMC_LUID:
        // Overwrites the calendar's identifier, which ReadVCalendar copied in before the call. An
        // entry without its own identifier therefore keeps the calendar's.
        if (depth == 1) CopyBounded(object->szLuid, line.value, OSIF_LUID_CHARS);
        break;
      case VCAL_TOKEN_ALLDAYEVENT:
        // The comparison is exact: "TRUE" gives 1, while "true" or "1" gives 0. In a to-do the
        // line is ignored without a warning.
        if (isEvent && depth == 1) object->cal.bAllDayEvent = std::strcmp(line.value, "TRUE") == 0 ? 1 : 0;
        break;
      default: {
        const EntryList target = ListOfToken(token);
        if (target.list >= 0 && depth == 1 && (isEvent || !target.eventOnly)) {
          // The guard covers this one property and ends before the next line is read, so that
          // allocations of the line reader stay out of the entry's arena.
          RecordArenaFill fill(arena);
          StoreEntryProperty(ends, target, line.params, line.value, &status);
        }
        break;
      }
    }
  }
  // Checked even when END is missing, but in that case the return below replaces the warning with
  // OSIF_ERROR_EOF.
  if (isEvent ? !HasAll(object, kRequiredForEvent) : !HasAll(object, kRequiredForTodo)) {
    OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Warning - vCalendar does not contain all mandetory properties");
    status = OSIF_OBJECT_WARNINGS;
  }
  if (ended) return status;
  OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vCalendar missing END tag");
  return OSIF_ERROR_EOF;
}

// The callback receives the running status, which does not return to complete within a calendar.
// If the first event has an unknown property, it is delivered with OSIF_OBJECT_WARNINGS, and so is
// a faultless second event.
tOSIF_ERROR ReadVCalendar(LineReader& reader, tagvObject* object, tOSIF_OBJECT_CALLBACK callback, void* userData,
                          RecordArena* arena) {
  tOSIF_ERROR status = OSIF_OBJECT_COMPLETE;
  int depth = 1;
  bool ended = false;
  bool refused = false;
  bool versionSeen = false;
  bool entrySeen = false;
  // Stands for a calendar without VERSION, whose values are then not marked as UTF-8. A VERSION
  // line affects the entries after it, not those already delivered.
  double declaredVersion = 1.0;
  // Each entry starts from the calendar's own identifier, not from an earlier entry's.
  char calendarLuid[OSIF_LUID_CHARS + 1] = "";
  CopyBounded(object->szVersion, "1.0", OSIF_VERSION_CHARS);

  while (!ended) {
    PropertyLine line;
    const LineRead read = ReadPropertyLine(reader, "vCalendar", &line, &status);
    if (read == LineRead::EndOfFile) break;
    if (read == LineRead::Skipped) continue;
    // The names and version compared below must be free of blanks. Values inside an entry are read
    // by ReadVCalEntry and do not pass through here.
    CompactBlanks(line.value);
    switch (GetVCalTokenId(line.name)) {
      case VCAL_TOKEN_UNKNOWN:
        ReportUnknown(line.name, &status);
        break;
      case VCAL_TOKEN_BEGIN:
        entrySeen = true;
        // Records go out as "1.0" whatever the calendar declared. With VERSION:2.0, szVersion
        // returns to "1.0" here, while declaredVersion stays 2.0 and still switches on the UTF-8
        // marking.
        CopyBounded(object->szVersion, "1.0", OSIF_VERSION_CHARS);
        if (std::strcmp(line.value, "VEVENT") == 0 || std::strcmp(line.value, "VTODO") == 0) {
          // Every entry is read into an empty entry part: it carries only its own properties.
          FreeCalendarEntry(object);
          CopyBounded(object->szLuid, calendarLuid, OSIF_LUID_CHARS);
          // Consumes the entry up to and including its END, which is why depth is not raised for
          // events and to-dos.
          const tOSIF_ERROR entry = ReadVCalEntry(reader, object, std::strcmp(line.value, "VEVENT") == 0, arena);
          // An entry cut off by the end of the file is not handed to the callback; its partial
          // lists are still freed below.
          if (entry == OSIF_ERROR_EOF) {
            status = OSIF_ERROR_EOF;
            ended = true;
          } else {
            if (entry == OSIF_OBJECT_WARNINGS) status = OSIF_OBJECT_WARNINGS;
            if (declaredVersion >= kNewestVersion) MarkUtf8Values(object->cal.pLists, VCAL_LIST_COUNT);
            if (callback != nullptr) callback(OSIF_STORE_CALENDAR, object, status, userData);
          }
          // Has to come before the arena's Reset, because it walks nodes that lie in the arena.
          FreeCalendarEntry(object);
          if (arena != nullptr) arena->Reset();  // the entry's lists were all it held
        } else if (std::strcmp(line.value, "VTIMEZONE") == 0 || std::strcmp(line.value, "STANDARD") == 0) {
          OSIF_Log(OSIF_LOG_WARNING, "OSIF:  vCalendar 2.0 tag, do nothing:'%s'", line.value);
          // The matching END lowers depth again. VTIMEZONE with a STANDARD block inside goes 1, 2,
          // 3 and back to 1, so neither END is taken for the end of the calendar.
          ++depth;
        } else {
          OSIF_Log(OSIF_LOG_WARNING, "OSIF:  vCalendar 2.0 BEGIN tag, do nothing:'%s'", line.value);
          ++depth;
        }
        break;
      case VCAL_TOKEN_VERSION:
        if (depth != 1) break;
        versionSeen = true;
        CopyBounded(object->szVersion, line.value, OSIF_VERSION_CHARS);
        declaredVersion = LeadingNumber(line.value);
        // "1.0" and "2.0" pass; "3.0" or a text that yields 0 is refused. Entries delivered before
        // this line stay delivered.
        if (declaredVersion == 0 || !IsAtLeast(kNewestVersion, declaredVersion)) {
          OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vCalendar version '%s' is not supported", object->szVersion);
          status = OSIF_ERROR_EOF;
          ended = true;
          refused = true;
        }
        break;
      case VCAL_TOKEN_X_IRMC_LUID:
        if (depth != 1) break;
        CopyBounded(object->szLuid, line.value, OSIF_LUID_CHARS);
        CopyBounded(calendarLuid, line.value, OSIF_LUID_CHARS);
        break;
      case VCAL_TOKEN_END:
        if (depth == 1) ended = true;
        --depth;
        break;
      default:
        break;  // other known names mean nothing at calendar level
    }
  }
  // The rest of a refused calendar is read past, so that the calendars after it can be read.
  if (refused) SkipObjectRest(reader);

  if (!versionSeen)
    OSIF_Log(OSIF_LOG_WARNING, "OSIF:  WARNING - vCalendar missing VERSION property.  Assumed to be '1.0'.");
  // The second test returns a refusal or a cut-off entry directly, as both have already been
  // logged.
  if ((entrySeen && ended) || status == OSIF_ERROR_EOF) return status;
  OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vCalendar does not contain required VERSION property");
  return OSIF_ERROR_EOF;
}

// The result is settled at the end, because a failed calendar does not stop the calendars after it
// from being delivered.
tOSIF_ERROR OSIF_ParseVCalendars(FILE* file, LPCWSTR callerText, tOSIF_OBJECT_CALLBACK callback, void* userData) {
  if (file == nullptr || std::feof(file)) return OSIF_ERROR_EOF;
  auto* object = static_cast<tagvObject*>(OSIF_Alloc(sizeof(tagvObject)));
  if (object == nullptr) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - Memory allocation error");
    return OSIF_ERROR_NO_MEMORY;
  }
  // Measured once and capped at OSIF_CALLER_TEXT_CHARS; the copy is repeated for each calendar,
  // since the record is zeroed before each one.
  const size_t callerChars =
      callerText != nullptr ? std::min(zel::text::WideLength(callerText), OSIF_CALLER_TEXT_CHARS) : 0;
  LineReader reader(file);
  RecordArena arena;  // the lists of one entry at a time
  tOSIF_ERROR status = OSIF_OBJECT_COMPLETE;
  bool refusedSome = false;  // a calendar ended the parse's result at 20
  bool outOfMemory = false;
  size_t calendars = 0;

  for (bool first = true;; first = false) {
    char* text = nullptr;
    const StoreLine read = ReadStoreLine(reader, first, &text);
    // Noted before the loop is left, so that running out of memory is not mistaken for a normal
    // end of the file.
    outOfMemory = read == StoreLine::OutOfMemory;
    if (read != StoreLine::Line) break;
    if (reader.LineCut()) status = OSIF_OBJECT_WARNINGS;
    char name[OSIF_NAME_CHARS];
    char params[OSIF_PARAM_CHARS];
    char* value = SplitPropertyLine(name, params, text);
    CompactBlanks(name);
    CompactBlanks(value);
    // value points into text, so the comparison has to be done before text is freed. name is a
    // local copy and can still be logged afterwards.
    const bool begins = GetVCalTokenId(name) == VCAL_TOKEN_BEGIN && std::strcmp(value, "VCALENDAR") == 0;
    OSIF_Free(text);
    if (!begins) {
      if (calendars == 0) break;  // not a calendar file
      // Lines between calendars are skipped so that the calendars after them are still read.
      OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Warning - vCalendar contains unknown property: '%s'", name);
      status = OSIF_OBJECT_WARNINGS;
      continue;
    }
    std::memset(object, 0, sizeof(*object));
    if (callerChars > 0) std::memcpy(object->cal.szCallerText, callerText, callerChars * sizeof(WCHAR));
    const tOSIF_ERROR calendar = ReadVCalendar(reader, object, callback, userData, &arena);
    FreeObject(OSIF_STORE_CALENDAR, object);
    arena.Reset();
    // Refused calendars count too. After one of them, a stray line is skipped instead of ending
    // the parse as "not a calendar file".
    ++calendars;
    if (calendar == OSIF_OBJECT_WARNINGS) status = OSIF_OBJECT_WARNINGS;
    if (calendar == OSIF_ERROR_EOF) {
      // Stays set: with a refused first calendar and a good second one, the second is delivered
      // and the parse still returns OSIF_ERROR_EOF.
      refusedSome = true;
      if (reader.AtEnd()) break;
    }
  }
  OSIF_Free(object);

  if (calendars == 0) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vCalendar does not have a BEGIN tag");
    return OSIF_ERROR_EOF;
  }
  // A file that could not be read to its end is not complete, whatever came before.
  return (refusedSome || outOfMemory || reader.ReadFailed()) ? OSIF_ERROR_EOF : status;
}
