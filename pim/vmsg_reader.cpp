// The message reader.
#include "pim/vmsg_reader.h"

#include <cstring>

#include "pim/line_reader.h"
#include "pim/mime_parts.h"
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

namespace {

// Reads phone messages as nested objects: ReadVMsg handles the message lines, ReadVEnv the
// envelope inside it, and ReadVBody the header lines and content of the body. All three write to
// the same record and return a status that the level above merges into its own. Embedded contacts
// are read through ReadVCard and thrown away. OSIF_ParseVMsgs leaves the search for messages and
// their delivery to ParseStoreObjects, which is given ReadVMsg and VMsgStoreOf.
constexpr double kNewestVersion = 1.1;
constexpr size_t kMostNameChars = 511;
// The component limit for one header line, high enough for an address line with many recipients.
constexpr size_t kMostHeaderValues = 100;

struct MsgName {
  const char* name;
  int token;
};

// Holds names of the message level and of the body together. Being found here does not make a name
// valid in both places; the readers decide that by token.
constexpr MsgName kMsgNames[] = {
    {"DATE", VMSG_TOKEN_DATE},
    {"SUBJECT", VMSG_TOKEN_SUBJECT},
    {"IMPORTANCE", VMSG_TOKEN_IMPORTANCE},
    {"FROM", VMSG_TOKEN_FROM},
    {"MIME-VERSION", VMSG_TOKEN_MIME_VERSION},
    {"TO", VMSG_TOKEN_TO},
    {"CC", VMSG_TOKEN_CC},
    {"BCC", VMSG_TOKEN_BCC},
    {"REPLY-TO", VMSG_TOKEN_REPLY_TO},
    {"CONTENT-TYPE", VMSG_TOKEN_CONTENT_TYPE},
    {"CONTENT-TRANSFER-ENCODING", VMSG_TOKEN_CONTENT_TRANSFER_ENCODING},
    {"VERSION", VMSG_TOKEN_VERSION},
    {"X-IRMC-LUID", VMSG_TOKEN_X_IRMC_LUID},
    {"X-IRMC-STATUS", VMSG_TOKEN_X_IRMC_STATUS},
    {"X-IRMC-TYPE", VMSG_TOKEN_X_IRMC_TYPE},
    {"X-BT-FOLDER", VMSG_TOKEN_X_BT_FOLDER},
    {"BEGIN", VMSG_TOKEN_BEGIN},
    {"END", VMSG_TOKEN_END},
};

// IrMC names the folder in its own line; it selects the store as X-BT-FOLDER does.
constexpr const char* kIrmcBox = "X-IRMC-BOX";

// Content type and transfer encoding have no list, as ReadVBody keeps them aside for the content.
// Message-level names such as VERSION also give -1, which draws a warning inside a body.
int HeaderListOfToken(int token) {
  switch (token) {
    case VMSG_TOKEN_MIME_VERSION: return VMSG_MIME_VERSION;
    case VMSG_TOKEN_DATE: return VMSG_DATE;
    case VMSG_TOKEN_FROM: return VMSG_FROM;
    case VMSG_TOKEN_TO: return VMSG_TO;
    case VMSG_TOKEN_CC: return VMSG_CC;
    case VMSG_TOKEN_BCC: return VMSG_BCC;
    case VMSG_TOKEN_REPLY_TO: return VMSG_REPLY_TO;
    case VMSG_TOKEN_SUBJECT: return VMSG_SUBJECT;
    case VMSG_TOKEN_IMPORTANCE: return VMSG_IMPORTANCE;
    default: return -1;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Logs only; the callers set the status themselves.
void ReportMemoryError() { OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - Memory allocation error"); }

// Replaces the list with one node holding a copy of the text; false when out of memory.
bool SetSingleString(tagString** list, const char* text) {
  // The old value goes first, so a repeated line replaces the earlier one. If memory then runs
  // out, the list stays empty and the old value is gone.
  FreeStringList(*list);
  *list = nullptr;
  tagString* node = NewString(nullptr);
  if (node == nullptr) return false;
  CopyStringValue(&node->pszText, text);
  // A node without text counts as a failure and is released, so that the list is left either empty
  // or with a complete node.
  if (node->pszText == nullptr) {
    OSIF_Free(node);
    return false;
  }
  *list = node;
  return true;
}

// An embedded vCard is read into a record of its own, so that the message's fields stay as they
// are, and dropped. 11 when out of memory; otherwise the contact reader's result.
tOSIF_ERROR ReadEmbeddedVCard(LineReader& reader, RecordArena* arena) {
  tagvObject* card = nullptr;
  {
    // Takes the record itself from the heap even if an arena is being filled around the call,
    // because it is freed on its own below. The block ends the guard before ReadVCard starts
    // building lists in the given arena.
    RecordArenaFill onTheHeap(nullptr);
    card = static_cast<tagvObject*>(OSIF_Alloc(sizeof(tagvObject)));
  }
  if (card == nullptr) {
    ReportMemoryError();
    return OSIF_ERROR_NO_MEMORY;
  }
  const tOSIF_ERROR result = ReadVCard(reader, card, arena);
  FreeObject(OSIF_STORE_PHONEBOOK, card);  // deletes the files of its BASE64 values
  OSIF_Free(card);
  return result;
}

// What an embedded vCard's result does to the message: a contact the reader could not read
// whole is a warning of the message, unless memory ran out.
bool MergeCardResult(tOSIF_ERROR card, tOSIF_ERROR* status) {
  // False tells the caller to stop. A contact with a missing END or a refused version gives true
  // and a warning, so the message is read on.
  if (card == OSIF_ERROR_NO_MEMORY) {
    *status = OSIF_ERROR_NO_MEMORY;
    return false;
  }
  if (card != OSIF_OBJECT_COMPLETE) *status = OSIF_OBJECT_WARNINGS;
  return true;
}

// A line of the body's header block: a name without blanks, its parameters without blanks, then
// ":". Any other line before the empty line is the first line of the content (an SMS text that
// follows its Date line directly).
bool IsHeaderShaped(const char* line) {
  // "Date: today" and "Subject;CHARSET=UTF-8:Hi" pass. "See you at 5: ok" fails at the blank after
  // "See", "Hello" fails because no colon follows, and ":x" fails because the name is empty.
  const char* p = line;
  while (*p != '\0' && *p != ':' && *p != ';' && !IsBlank(*p)) ++p;
  if (p == line || (*p != ':' && *p != ';')) return false;
  while (*p != '\0' && *p != ':' && !IsBlank(*p)) ++p;
  return *p == ':';
}

const char* WithoutLeadingBlanks(const char* value) {
  while (IsBlank(*value)) ++value;
  return value;
}

using MsgListEnds = PropListEnds<VMSG_LIST_COUNT>;

// Appends, so two To lines give two properties, unlike the single strings of SetSingleString.
// Without memory the header is dropped with a warning.
void StoreHeader(MsgListEnds& ends, int list, const char* params, const char* value, tOSIF_ERROR* status) {
  tagProp* prop = ends.Append(list);
  if (prop == nullptr) {
    ReportMemoryError();
    *status = OSIF_OBJECT_WARNINGS;
    return;
  }
  ParsePropParams(params, prop);
  SplitPropValues(value, kMostHeaderValues, prop);
}

// Reads the content after the header block and merges its result into the body's status.
tOSIF_ERROR ReadContent(LineReader& reader, const char* firstLine, tagvObject* object, RecordArena* arena,
                        tagString* contentType, tagString* transferEncoding, tOSIF_ERROR status) {
  // The guard spans the whole content, since the parts read here are attached to the record.
  RecordArenaFill fill(arena);
  // firstLine is a line ReadVBody has already taken from the reader and found to be content; it is
  // null when an empty line separated headers and content.
  ContentLines lines(reader, firstLine);
  const tOSIF_ERROR content =
      ReadBodyContent(lines, contentType, transferEncoding, &object->msg.pMultipart, &object->msg.pContent);
  // A complete content must not wipe out a warning from the headers, so the earlier status is
  // returned. Any other content result replaces it, such as OSIF_ERROR_EOF after a header warning.
  if (content == OSIF_OBJECT_COMPLETE) return status;
  return content;
}

}  // namespace

// Case is ignored. A null name or one above 511 characters is unknown without a search.
int GetVMsgTokenId(const char* name) {
  if (name == nullptr || std::strlen(name) > kMostNameChars) return VMSG_TOKEN_UNKNOWN;
  for (const MsgName& entry : kMsgNames)
    if (EqualsNoCase(name, entry.name)) return entry.token;
  return VMSG_TOKEN_UNKNOWN;
}

// Needs the record after ReadVMsg has filled it. A missing folder line or an unfamiliar folder
// name selects the inbox.
tOSIF_STOREID VMsgStoreOf(const tagvObject* object) {
  const tagString* folder = object != nullptr ? object->msg.pStrings[VMSG_BT_FOLDER] : nullptr;
  const char* name = folder != nullptr ? folder->pszText : nullptr;
  if (EqualsNoCase(name, "OUTBOX")) return OSIF_STORE_MSG_OUTBOX;
  if (EqualsNoCase(name, "SENTBOX")) return OSIF_STORE_MSG_SENT;
  if (EqualsNoCase(name, "DRAFTS")) return OSIF_STORE_MSG_DRAFTS;
  return OSIF_STORE_MSG_INBOX;
}

// There are three ways out: the content starts and ReadContent finishes the body, an END among the
// headers closes a body without content, or the file ends and the result is OSIF_ERROR_EOF.
tOSIF_ERROR ReadVBody(LineReader& reader, tagvObject* object, RecordArena* arena) {
  MsgListEnds ends(object->msg.pLists);
  tagString* contentType = nullptr;
  tagString* transferEncoding = nullptr;
  tOSIF_ERROR status = OSIF_OBJECT_COMPLETE;
  for (;;) {
    char* text = reader.ReadLogicalLineInPlace(nullptr, true, IsHeaderShaped);
    // An empty text counts as the end only when the reader is at its end; elsewhere it is the
    // separator before the content. A null text before the end is a lost line, and reading
    // continues.
    if ((text == nullptr || *text == '\0') && reader.AtEnd()) break;
    if (text == nullptr) {
      status = OSIF_OBJECT_WARNINGS;  // a line lost to memory
      continue;
    }
    if (reader.LineCut()) status = OSIF_OBJECT_WARNINGS;
    // The empty line, or a line that cannot be a header, starts the content.
    if (*text == '\0' || !IsHeaderShaped(text))
      return ReadContent(reader, *text == '\0' ? nullptr : text, object, arena, contentType, transferEncoding, status);

    char name[OSIF_NAME_CHARS];
    char params[OSIF_PARAM_CHARS];
    // Only leading blanks are cut from the value, because blanks inside a subject belong to it.
    // The name and the parameters lose theirs completely.
    const char* value = WithoutLeadingBlanks(SplitPropertyLine(name, params, text));
    CompactBlanks(name);
    CompactBlanks(params);
    const int token = GetVMsgTokenId(name);
    RecordArenaFill fill(arena);
    if (token == VMSG_TOKEN_END) {
      FreeStringList(contentType);
      FreeStringList(transferEncoding);
      return status;
    }
    // These two describe the content and are held in local lists until it starts; a repeated line
    // replaces the earlier value.
    if (token == VMSG_TOKEN_CONTENT_TYPE || token == VMSG_TOKEN_CONTENT_TRANSFER_ENCODING) {
      if (!SetSingleString(token == VMSG_TOKEN_CONTENT_TYPE ? &contentType : &transferEncoding, value)) {
        ReportMemoryError();
        status = OSIF_OBJECT_WARNINGS;
      }
      continue;
    }
    const int list = HeaderListOfToken(token);
    // Skips the line with a warning; the headers after it are still read.
    if (list < 0) {
      OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Warning - Parser encountered unknown property: '%s'", name);
      status = OSIF_OBJECT_WARNINGS;
      continue;
    }
    StoreHeader(ends, list, params, value, &status);
  }
  // Content never started, so the two lists are still held here alone and have to be released.
  FreeStringList(contentType);
  FreeStringList(transferEncoding);
  OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vBody missing END tag");
  return OSIF_ERROR_EOF;
}

// Needs both a body and the END of its own envelope for success. Lines other than BEGIN and END
// are passed over without a warning.
tOSIF_ERROR ReadVEnv(LineReader& reader, tagvObject* object, RecordArena* arena) {
  tOSIF_ERROR status = OSIF_OBJECT_COMPLETE;
  int depth = 1;
  bool ended = false;
  bool bodyRead = false;
  while (!ended) {
    PropertyLine line;
    const LineRead read = ReadPropertyLine(reader, "vEnv", &line, &status);
    if (read == LineRead::EndOfFile) break;
    if (read == LineRead::Skipped) continue;
    // The contact reader's table is used because only BEGIN and END matter here.
    const int token = GetVCardTokenId(line.name);
    const char* value = CompactBlanks(line.value);
    if (token == VCARD_TOKEN_BEGIN) {
      if (EqualsNoCase(value, "VCARD")) {
        // Leaves at once only when memory ran out; a poor contact merely adds a warning.
        if (!MergeCardResult(ReadEmbeddedVCard(reader, arena), &status)) return status;
      } else if (EqualsNoCase(value, "VENV")) {
        // Envelopes may be nested, and a body is accepted at any depth. With one inner envelope,
        // depth goes 1, 2, 1, and the second END:VENV finishes.
        ++depth;
      } else if (EqualsNoCase(value, "VBODY") && !bodyRead) {
        bodyRead = true;
        const tOSIF_ERROR body = ReadVBody(reader, object, arena);
        if (body == OSIF_OBJECT_WARNINGS) status = OSIF_OBJECT_WARNINGS;
        // A body that failed ends the envelope immediately, and ReadVMsg then treats the message
        // as refused.
        if (body != OSIF_OBJECT_COMPLETE && body != OSIF_OBJECT_WARNINGS) return body;
      }
    } else if (token == VCARD_TOKEN_END && EqualsNoCase(value, "VENV")) {
      if (depth == 1) ended = true;
      --depth;
    }
  }
  if (ended && bodyRead) return status;
  OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vMsg missing BODY section");
  return OSIF_ERROR_EOF;
}

// Starts after the BEGIN line. Errors set refused instead of returning, so that they all pass
// through the skip at the end and the next message can be found.
tOSIF_ERROR ReadVMsg(LineReader& reader, tagvObject* object, RecordArena* arena) {
  tOSIF_ERROR status = OSIF_OBJECT_COMPLETE;
  bool ended = false;
  bool refused = false;
  bool envelopeRead = false;
  while (!ended && !refused) {
    PropertyLine line;
    const LineRead read = ReadPropertyLine(reader, "vMSG", &line, &status);
    if (read == LineRead::EndOfFile) break;
    if (read == LineRead::Skipped) continue;
    const char* name = line.name;
    const char* value = CompactBlanks(line.value);
    const int token = GetVMsgTokenId(name);
    switch (token) {
      case VMSG_TOKEN_VERSION: {
        CopyBounded(object->szVersion, value, OSIF_VERSION_CHARS);
        const double version = LeadingNumber(value);
        // "1.0" and "1.1" are accepted, "2.0" is refused. A message without a VERSION line is not
        // rejected for that.
        if (version == 0 || !IsAtLeast(kNewestVersion, version)) {
          OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vMsg version '%s' is not supported", object->szVersion);
          status = OSIF_ERROR_EOF;
          refused = true;
        }
        break;
      }
      case VMSG_TOKEN_X_IRMC_LUID:
        CopyBounded(object->szLuid, value, OSIF_LUID_CHARS);
        break;
      case VMSG_TOKEN_X_IRMC_STATUS:
      case VMSG_TOKEN_X_IRMC_TYPE:
      case VMSG_TOKEN_X_BT_FOLDER: {
        // All three are single strings, so the last line of a kind wins. An allocation failure
        // loses the value but not the message.
        const int list = token == VMSG_TOKEN_X_IRMC_STATUS ? VMSG_IRMC_STATUS
                         : token == VMSG_TOKEN_X_IRMC_TYPE ? VMSG_IRMC_TYPE
                                                           : VMSG_BT_FOLDER;
        RecordArenaFill fill(arena);
        if (!SetSingleString(&object->msg.pStrings[list], value)) {
          ReportMemoryError();
          status = OSIF_OBJECT_WARNINGS;
        }
        break;
      }
      case VMSG_TOKEN_BEGIN:
        if (EqualsNoCase(value, "VCARD")) {
          // A contact that is merely incomplete leaves refused false.
          refused = !MergeCardResult(ReadEmbeddedVCard(reader, arena), &status);
        } else if (EqualsNoCase(value, "VENV")) {
          envelopeRead = true;
          const tOSIF_ERROR envelope = ReadVEnv(reader, object, arena);
          if (envelope == OSIF_OBJECT_WARNINGS) status = OSIF_OBJECT_WARNINGS;
          // Anything worse than a warning, such as a missing body or exhausted memory, becomes the
          // result of the message.
          if (envelope != OSIF_OBJECT_COMPLETE && envelope != OSIF_OBJECT_WARNINGS) {
            status = envelope;
            refused = true;
          }
        } else {
          // An object of another kind, for example BEGIN:VCALENDAR, has no reader here and refuses
          // the whole message.
          OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vMsg holds an object it cannot read: '%s'", value);
          status = OSIF_ERROR_EOF;
          refused = true;
        }
        break;
      case VMSG_TOKEN_END:
        // Other END values are ignored, so only END:VMSG closes the message.
        if (EqualsNoCase(value, "VMSG")) ended = true;
        break;
      case VMSG_TOKEN_UNKNOWN:
        // This name is not in kMsgNames and so arrives as unknown; it must be caught before the
        // warning. It fills the same slot as X-BT-FOLDER, so whichever line comes later selects
        // the store.
        if (EqualsNoCase(name, kIrmcBox)) {
          RecordArenaFill fill(arena);
          if (!SetSingleString(&object->msg.pStrings[VMSG_BT_FOLDER], value)) {
            ReportMemoryError();
            status = OSIF_OBJECT_WARNINGS;
          }
          break;
        }
        OSIF_Log(OSIF_LOG_WARNING, "OSIF:  Warning - Parser encountered unknown property: '%s'", name);
        status = OSIF_OBJECT_WARNINGS;
        break;
      default:
        break;  // body header names outside a body
    }
  }
  if (refused) {
    // The rest of a refused message is read past, so that the messages after it are read.
    if (!reader.AtEnd()) SkipPastEnd(reader, "VMSG");
    // The status already holds the reason, either OSIF_ERROR_EOF or OSIF_ERROR_NO_MEMORY.
    return status;
  }
  if (!ended) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vMsg missing END tag");
    return OSIF_ERROR_EOF;
  }
  // END was found but no envelope before it, so there is no body to deliver.
  if (!envelopeRead) {
    OSIF_Log(OSIF_LOG_ERROR, "OSIF:  Error - vMsg missing BODY section");
    return OSIF_ERROR_EOF;
  }
  return status;
}

tOSIF_ERROR OSIF_ParseVMsgs(FILE* file, tOSIF_OBJECT_CALLBACK callback, void* userData) {
  // Bundles the object name, the message logged when no BEGIN is found, the reader and the
  // function that picks the store, so the shared loop needs no knowledge of messages.
  static constexpr StoreObjectKind kMessages = {"VMSG", "OSIF:  Error - vMsg does not have a BEGIN tag", ReadVMsg,
                                                VMsgStoreOf};
  return ParseStoreObjects(file, kMessages, callback, userData);
}
