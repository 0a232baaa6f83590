// The contact reader.
#include "pim/vcard_reader.h"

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
#include "pim/utf8_codec.h"
#include "pim/value_temp_file.h"

namespace {

// Reads contacts one at a time into a single reused record. OSIF_ParseVCards finds a BEGIN line,
// ReadVCard turns the lines up to the matching END into property lists, and the record goes to the
// callback before its lists are freed and the arena is reset. A few names without a list of their
// own are rewritten as ORG, TEL or GENDER properties. MarkUtf8Values runs after an object has been
// read, when its version is known; the calendar reader uses it as well.
constexpr double kNewestVersion = 3.0;
constexpr UINT kCodePageUtf8 = 65001;

// Target list and component limit of a stored name; a list of -1 means there is none.
struct CardList {
  int list;
  size_t maxValues;
};

// The list and the number of value components each stored name keeps.
CardList ListOfToken(int token) {
  // StoreProperty uses the list number directly as an index, so a token that ReadVCard does not
  // handle itself needs a case here. ORG keeps two components because StoreDepartment fills the
  // second one.
  switch (token) {
    case VCARD_TOKEN_N: return {VCARD_N, 5};
    case VCARD_TOKEN_FN: return {VCARD_FN, 1};
    case VCARD_TOKEN_NICKNAME: return {VCARD_NICKNAME, 1};
    case VCARD_TOKEN_ADR: return {VCARD_ADR, 7};
    case VCARD_TOKEN_ORG: return {VCARD_ORG, 2};
    case VCARD_TOKEN_TITLE: return {VCARD_TITLE, 1};
    case VCARD_TOKEN_ROLE: return {VCARD_ROLE, 1};
    case VCARD_TOKEN_TEL: return {VCARD_TEL, 1};
    case VCARD_TOKEN_URL: return {VCARD_URL, 1};
    case VCARD_TOKEN_EMAIL: return {VCARD_EMAIL, 1};
    case VCARD_TOKEN_NOTE: return {VCARD_NOTE, 1};
    case VCARD_TOKEN_BDAY: return {VCARD_BDAY, 1};
    case VCARD_TOKEN_SPOUSE: return {VCARD_SPOUSE, 1};
    case VCARD_TOKEN_ANNIVERSARY: return {VCARD_ANNIVERSARY, 1};
    case VCARD_TOKEN_CHILDREN: return {VCARD_CHILDREN, 1};
    case VCARD_TOKEN_ASSISTANT: return {VCARD_ASSISTANT, 1};
    case VCARD_TOKEN_MANAGER: return {VCARD_MANAGER, 1};
    case VCARD_TOKEN_GENDER: return {VCARD_GENDER, 1};
    case VCARD_TOKEN_NETMEETING_SERVER: return {VCARD_NETMEETING_SERVER, 1};
    case VCARD_TOKEN_NETMEETING_ALIAS: return {VCARD_NETMEETING_ALIAS, 1};
    case VCARD_TOKEN_FREE_BUSY: return {VCARD_FREE_BUSY, 1};
    case VCARD_TOKEN_CATEGORIES: return {VCARD_CATEGORIES, 1};
    case VCARD_TOKEN_OFFICELOC: return {VCARD_OFFICELOC, 1};
    case VCARD_TOKEN_PHOTO: return {VCARD_PHOTO, 1};
    case VCARD_TOKEN_SOUND: return {VCARD_SOUND, 1};
    case VCARD_TOKEN_LOGO: return {VCARD_LOGO, 1};
    case VCARD_TOKEN_SEND_PLAIN_TEXT_ONLY: return {VCARD_SEND_PLAIN_TEXT_ONLY, 1};
    default: return {-1, 0};
  }
}

// The contact carries on without the property that could not be stored, and its result drops to a
// warning.
void ReportMemoryError(tOSIF_ERROR* status) {
  OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - Memory allocation error");
  *status = OSIF_OBJECT_WARNINGS;
}

using CardListEnds = PropListEnds<VCARD_LIST_COUNT>;

void StoreProperty(tagvObject* object, CardListEnds& ends, int token, const char* params, const char* value,
                   tOSIF_ERROR* status) {
  const CardList target = ListOfToken(token);
  // Looked up before anything is appended, since an existing ORG node decides whether a new one is
  // made at all.
  tagProp* first = object->card.pLists[target.list];
  // One ORG per contact: a second ORG line fills the first again.
  tagProp* prop = (token == VCARD_TOKEN_ORG && first != nullptr) ? first : ends.Append(target.list);
  if (prop == nullptr) {
    ReportMemoryError(status);
    return;
  }
  // The parameters come first: they set the BASE64 flag that decides below whether the value goes
  // to a file or is split into components.
  ParsePropParams(params, prop);
  if ((prop->dwFlags & OSIF_PROP_BASE64) != 0) {
    // A value that could not be kept is lost: the object is complete only with warnings.
    if (ValueToTempFile(value, prop) != OSIF_OBJECT_COMPLETE) *status = OSIF_OBJECT_WARNINGS;
  } else {
    SplitPropValues(value, target.maxValues, prop);
  }
}

// DEPT has no list of its own and becomes the second component of ORG. The order of the lines does
// not matter for the node: if DEPT comes first, it creates the ORG property, and a later ORG line
// finds that one through StoreProperty.
void StoreDepartment(tagvObject* object, CardListEnds& ends, const char* value, tOSIF_ERROR* status) {
  tagProp* first = object->card.pLists[VCARD_ORG];
  tagProp* org = first != nullptr ? first : ends.Append(VCARD_ORG);
  if (org == nullptr) {
    ReportMemoryError(status);
    return;
  }
  // Index 1 is the second component, counted from 0. The text is duplicated because value belongs
  // to the line being read.
  AddPropValue(org, OSIF_StrDup(value), 1);
}

// Stores the number as a TEL property, as if the line had been TEL with the parameter X-ASSISTANT.
// Parameters on the original line are not passed on.
void StoreAssistantPhone(CardListEnds& ends, const char* value, tOSIF_ERROR* status) {
  tagProp* tel = ends.Append(VCARD_TEL);
  if (tel == nullptr) {
    ReportMemoryError(status);
    return;
  }
  ParsePropParams("X-ASSISTANT", tel);
  SplitPropValues(value, 1, tel);
}

// Translates a numeric code into the text a GENDER line would hold: "1" becomes FEMALE and "2"
// becomes MALE. Any other number is ignored without a warning.
void StoreWabGender(CardListEnds& ends, const char* value, tOSIF_ERROR* status) {
  const double code = LeadingNumber(value);
  const char* gender = code == 1 ? "FEMALE" : code == 2 ? "MALE" : nullptr;
  // Leaving before the append avoids a GENDER property without a value.
  if (gender == nullptr) return;
  tagProp* prop = ends.Append(VCARD_GENDER);
  if (prop == nullptr) {
    ReportMemoryError(status);
    return;
  }
  AddPropValue(prop, OSIF_StrDup(gender), 0);
}

}  // namespace

// Runs over complete lists, so it belongs after the object has been read. A second run changes
// nothing that the first one marked, because properties with a code page are skipped.
void MarkUtf8Values(tagProp* const* lists, size_t count) {
  for (size_t i = 0; i < count; ++i)
    for (tagProp* prop = lists[i]; prop != nullptr; prop = prop->pNext) {
      // A code page already set or a CHARSET parameter takes precedence over the guess from the
      // bytes. BASE64 values are left out because their content is kept in a file.
      if (prop->uCodePage != 0 || (prop->dwFlags & (OSIF_PROP_CHARSET | OSIF_PROP_BASE64)) != 0) continue;
      for (tagString* value = prop->pValues; value != nullptr; value = value->pNext)
        if (value->pszText != nullptr && IsNonAsciiUtf8(value->pszText, std::strlen(value->pszText))) {
          // The code page belongs to the whole property, so one matching component is enough. If
          // the second of five name components has an accented letter in UTF-8, all five get the
          // code page; plain ASCII components read the same either way.
          prop->uCodePage = kCodePageUtf8;
          break;
        }
    }
}

// Expects the BEGIN line to be consumed, hence depth 1. Returns OSIF_ERROR_EOF both for a refused
// version and for a missing END; in either case the record may be partly filled and the caller
// still has to free it.
tOSIF_ERROR ReadVCard(LineReader& reader, tagvObject* object, RecordArena* arena) {
  CardListEnds ends(object->card.pLists);
  tOSIF_ERROR status = OSIF_OBJECT_COMPLETE;
  int depth = 1;
  bool ended = false;
  bool refused = false;
  bool versionSeen = false;
  bool nameSeen = false;

  while (!ended) {
    PropertyLine line;
    const LineRead read = ReadPropertyLine(reader, "vCard", &line, &status);
    if (read == LineRead::EndOfFile) break;
    if (read == LineRead::Skipped) continue;
    const char* name = line.name;
    const char* params = line.params;
    char* value = line.value;
    const int token = GetVCardTokenId(name);
    switch (token) {
      case VCARD_TOKEN_UNKNOWN:
        OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Warning - Parser encountered unknown property: '%s'", name);
        status = OSIF_OBJECT_WARNINGS;
        break;
      case VCARD_TOKEN_BEGIN:
        ++depth;  // an embedded object: its properties are skipped
        break;
      case VCARD_TOKEN_END:
        // END closes the innermost open object without comparing its value. After one embedded
        // BEGIN, depth is 2, so the first END returns to 1 and the second ends the contact.
        if (depth == 1) ended = true;
        --depth;
        break;
      case VCARD_TOKEN_VERSION:
        versionSeen = true;
        // The version of an embedded object is neither kept nor judged.
        if (depth == 1) {
          CopyBounded(object->szVersion, value, OSIF_VERSION_CHARS);
          const double version = LeadingNumber(value);
          // "2.1" and "3.0" are accepted; "4.0", or a text that yields 0, refuses the object.
          if (version == 0 || !IsAtLeast(kNewestVersion, version)) {
            OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vCard version '%s' is not supported", object->szVersion);
            status = OSIF_ERROR_EOF;
            ended = true;
            refused = true;
          }
        }
        break;
      case VCARD_TOKEN_X_IRMC_LUID:
        if (depth == 1) CopyBounded(object->szLuid, value, OSIF_LUID_CHARS);
        break;
      default: {
        if (token == VCARD_TOKEN_N) nameSeen = true;
        if (depth != 1) break;
        // Redirects the allocations for this property into the arena and ends with the case,
        // before the next line is read.
        RecordArenaFill fill(arena);
        // These three tokens have no case in ListOfToken, so they must be caught before
        // StoreProperty.
        if (token == VCARD_TOKEN_DEPT)
          StoreDepartment(object, ends, value, &status);
        else if (token == VCARD_TOKEN_ASST_TEL)
          StoreAssistantPhone(ends, value, &status);
        else if (token == VCARD_TOKEN_WAB_GENDER)
          StoreWabGender(ends, value, &status);
        else
          StoreProperty(object, ends, token, params, value, &status);
        break;
      }
    }
  }
  // The rest of a refused object is read past, so that the objects after it can be read; what
  // it lacks no longer matters.
  if (refused) {
    SkipObjectRest(reader);
    return status;
  }

  if (!versionSeen) {
    OSIF_Log(OSIF_LOG_WARNING, "OSIF:  WARNING - vCard missing VERSION property.  Assuming '2.1'.");
    // Set only after the whole object is read. The caller then sees a version below 3.0 and does
    // not start the marking again.
    CopyBounded(object->szVersion, "2.1", OSIF_VERSION_CHARS);
    // Desktop address books that leave VERSION out write UTF-8: well-formed UTF-8 beyond ASCII
    // is read as such, other text keeps the default charset.
    MarkUtf8Values(object->card.pLists, VCARD_LIST_COUNT);
  }
  if (!nameSeen) {
    OSIF_Log(OSIF_LOG_WARNING, "OSIF:  WARNING - vCard missing N property.");
    RecordArenaFill fill(arena);
    // Adds an empty N, so that a contact without a name line still has an entry in that list. A
    // missing N or VERSION is logged but does not by itself lower the status.
    if (ends.Append(VCARD_N) == nullptr) ReportMemoryError(&status);
  }
  if (ended) return status;
  OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vCard missing END tag or does not contain required properties");
  return OSIF_ERROR_EOF;
}

// Status holds the worst warning so far and is what the callback is told; failures are kept apart
// in refusedSome and outOfMemory, so they change the final result but not the status of contacts
// delivered later.
tOSIF_ERROR OSIF_ParseVCards(FILE* file, tOSIF_OBJECT_CALLBACK callback, void* userData) {
  if (file == nullptr || std::feof(file)) return OSIF_ERROR_EOF;
  auto* object = static_cast<tagvObject*>(OSIF_Alloc(sizeof(tagvObject)));
  if (object == nullptr) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - Memory allocation error");
    return OSIF_ERROR_NO_MEMORY;
  }
  LineReader reader(file);
  RecordArena arena;                          // the lists of one contact at a time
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
    char params[OSIF_PARAM_CHARS];
    SplitPropertyLine(name, params, line);
    // Only the name is needed from here on, and that is a local copy. The value after BEGIN is not
    // looked at.
    OSIF_Free(line);
    CompactBlanks(name);
    if (GetVCardTokenId(name) != VCARD_TOKEN_BEGIN) {
      // objects counts delivered contacts alone. Without the second test, a stray line after a
      // refused first object would end the parse.
      if (objects == 0 && !refusedSome) break;  // not a contact file
      // Lines between objects are skipped so that the objects after them are still read.
      OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Warning - Parser encountered unknown property: '%s'", name);
      status = OSIF_OBJECT_WARNINGS;
      continue;
    }
    // Clears the pointers left from the previous contact, whose lists were freed at the end of its
    // round.
    std::memset(object, 0, sizeof(*object));
    const tOSIF_ERROR objectResult = ReadVCard(reader, object, &arena);
    if (objectResult == OSIF_ERROR_EOF) {
      // Cut off by the end of the file, or refused and read past: no callback.
      FreeObject(OSIF_STORE_PHONEBOOK, object);
      arena.Reset();
      refusedSome = true;
      // A refused object leaves more lines to read, while a cut-off one has used up the file.
      if (reader.AtEnd()) break;
      continue;
    }
    if (objectResult == OSIF_OBJECT_WARNINGS) status = OSIF_OBJECT_WARNINGS;
    // Tested after the object is complete, since VERSION may follow the properties it applies to.
    if (LeadingNumber(object->szVersion) >= kNewestVersion)
      MarkUtf8Values(object->card.pLists, VCARD_LIST_COUNT);
    if (callback != nullptr) callback(OSIF_STORE_PHONEBOOK, object, status, userData);
    // Frees the lists while their nodes are still valid; Reset then makes the arena's memory
    // available to the next contact.
    FreeObject(OSIF_STORE_PHONEBOOK, object);
    arena.Reset();
    ++objects;
  }
  OSIF_Free(object);

  if (objects == 0 && !refusedSome) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vCard does not have a BEGIN tag");
    return OSIF_ERROR_EOF;
  }
  // A file that could not be read to its end is not complete, whatever came before.
  return (refusedSome || outOfMemory || reader.ReadFailed()) ? OSIF_ERROR_EOF : status;
}
