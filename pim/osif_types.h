// The PIM record model: string and property lists, message content parts, and the one record
// type (tagvObject) that holds a contact, calendar entry, note or message, with the layer's codes.
#pragma once

#include "platform/base/win_types.h"

// Which store an object belongs to.
enum tOSIF_STOREID : int {
  OSIF_STORE_PHONEBOOK = 0,
  OSIF_STORE_CALENDAR = 1,
  OSIF_STORE_NOTES = 2,
  OSIF_STORE_MSG_INBOX = 3,
  OSIF_STORE_MSG_SENT = 4,
  OSIF_STORE_MSG_OUTBOX = 5,
  OSIF_STORE_MSG_DRAFTS = 6,
};

// Results of the PIM layer.
enum tOSIF_ERROR : int {
  OSIF_SUCCESS = 0,
  OSIF_ERROR_FAILURE = 1,          // a utility operation or a temporary file failed
  OSIF_ERROR_FILE_OPEN = 7,        // a file cannot be opened
  OSIF_ERROR_NO_MEMORY = 11,
  OSIF_ERROR_INVALID_STORE = 17,   // a store id the operation does not serve
  OSIF_OBJECT_COMPLETE = 18,
  OSIF_OBJECT_WARNINGS = 19,       // object complete with warnings
  OSIF_ERROR_EOF = 20,             // end of file, missing BEGIN, or a fatal error in an object
};

// The numeric identifier of a PIM application as the PIM settings store it.
using tOSIF_PIM = DWORD;

// Property flags.
inline constexpr DWORD OSIF_PROP_QUOTED_PRINTABLE = 0x1;
inline constexpr DWORD OSIF_PROP_BASE64 = 0x2;  // also "ENCODING=B"
inline constexpr DWORD OSIF_PROP_8BIT = 0x4;
inline constexpr DWORD OSIF_PROP_CHARSET = 0x8;  // a CHARSET parameter is present

// A node of a string list; the text is owned by the node.
struct tagString {
  char* pszText;
  BYTE bOwned;
  tagString* pNext;
};

// A value kept in a temporary file (BASE64 values); owns the path and the file.
struct tagAttachment {
  WCHAR* pszPath;
};

// One property: its parameters as written, its value components (index 0 first), an optional
// attachment, and the code page of the value text once a conversion has settled it (0 before).
struct tagProp {
  DWORD dwFlags;
  tagString* pParams;
  tagString* pValues;
  tagAttachment* pAttachment;
  UINT uCodePage;
  tagProp* pNext;
};

// One content part of a message body.
struct tagContent {
  DWORD dwFlags;
  tagString* pContentType;
  tagString* pTransferEncoding;
  tagProp* pBody;  // value 0 holds the text, or an attachment for BASE64 content
  tagContent* pNext;
};

enum tOSIF_MULTIPART_KIND : DWORD {
  OSIF_MULTIPART_OTHER = 0,
  OSIF_MULTIPART_MIXED = 1,
  OSIF_MULTIPART_ALTERNATIVE = 2,
  OSIF_MULTIPART_DIGEST = 3,
  OSIF_MULTIPART_PARALLEL = 4,
};

struct tagMultipartHeader {
  DWORD dwKind;
  tagString* pBoundary;  // one node: the boundary text
  tagString* pContentType;
  tagString* pTransferEncoding;
};

inline constexpr size_t OSIF_LUID_CHARS = 512;
inline constexpr size_t OSIF_VERSION_CHARS = 25;

// Property lists of a contact, in record order.
enum tVCARD_LIST : int {
  VCARD_N, VCARD_FN, VCARD_NICKNAME, VCARD_ADR, VCARD_ORG, VCARD_TITLE, VCARD_ROLE, VCARD_TEL,
  VCARD_URL, VCARD_EMAIL, VCARD_NOTE, VCARD_BDAY, VCARD_SPOUSE, VCARD_ANNIVERSARY,
  VCARD_CHILDREN, VCARD_ASSISTANT, VCARD_MANAGER, VCARD_GENDER, VCARD_NETMEETING_SERVER,
  VCARD_NETMEETING_ALIAS, VCARD_FREE_BUSY, VCARD_CATEGORIES, VCARD_OFFICELOC, VCARD_PHOTO,
  VCARD_SOUND, VCARD_LOGO, VCARD_SEND_PLAIN_TEXT_ONLY,
  VCARD_LIST_COUNT
};
static_assert(VCARD_LIST_COUNT == 27);

struct tagvCard {
  tagProp* pLists[VCARD_LIST_COUNT];
};

// Property lists of a calendar entry: the ten every entry has, then the ones of the entry
// types (to-dos never fill LOCATION and X-QNTR-OL-MTSTATUS).
enum tVCAL_LIST : int {
  VCAL_CATEGORIES, VCAL_COMPLETED, VCAL_DESCRIPTION, VCAL_DUE, VCAL_DTEND, VCAL_PRIORITY,
  VCAL_DTSTART, VCAL_STATUS, VCAL_SUMMARY, VCAL_CLASS,
  VCAL_LOCATION, VCAL_DALARM, VCAL_AALARM, VCAL_RRULE, VCAL_EXDATE, VCAL_ATTENDEE, VCAL_ATTACH,
  VCAL_MTSTATUS,
  VCAL_LIST_COUNT
};

enum tVCAL_ENTRY_TYPE : BYTE {
  VCAL_ENTRY_UNKNOWN = 0,
  VCAL_ENTRY_EVENT = 1,
  VCAL_ENTRY_TODO = 2,
};

inline constexpr size_t OSIF_CALLER_TEXT_CHARS = MAX_PATH;

struct tagvCal {
  BYTE bEntryType;  // tVCAL_ENTRY_TYPE
  tagProp* pLists[VCAL_LIST_COUNT];
  BYTE bAllDayEvent;  // 1 when X-BLUETOOTH-ALLDAYEVENT reads TRUE
  WCHAR szCallerText[OSIF_CALLER_TEXT_CHARS + 1];
};

enum tVNOTE_LIST : int {
  VNOTE_DCREATED, VNOTE_LAST_MODIFIED, VNOTE_CATEGORIES, VNOTE_CLASS, VNOTE_BODY, VNOTE_SUMMARY,
  VNOTE_LIST_COUNT
};

struct tagvNote {
  tagProp* pLists[VNOTE_LIST_COUNT];
};

enum tVMSG_STRING_LIST : int { VMSG_IRMC_STATUS, VMSG_IRMC_TYPE, VMSG_BT_FOLDER, VMSG_STRING_LIST_COUNT };
enum tVMSG_LIST : int {
  VMSG_MIME_VERSION, VMSG_DATE, VMSG_FROM, VMSG_TO, VMSG_CC, VMSG_BCC, VMSG_REPLY_TO, VMSG_SUBJECT,
  VMSG_IMPORTANCE,
  VMSG_LIST_COUNT
};

struct tagvMsg {
  tagString* pStrings[VMSG_STRING_LIST_COUNT];
  tagProp* pLists[VMSG_LIST_COUNT];
  tagMultipartHeader* pMultipart;  // none for single-part content
  tagContent* pContent;
};

// One record for every store; which member is in use follows the store id.
struct tagvObject {
  char szLuid[OSIF_LUID_CHARS + 1];
  char szVersion[OSIF_VERSION_CHARS + 1];
  union {
    tagvCard card;
    tagvCal cal;
    tagvNote note;
    tagvMsg msg;
  };
};

// Receives each object a reader completes: the store, the record (valid until the callback
// returns), 18 or 19, and the caller's user data.
using tOSIF_OBJECT_CALLBACK = void (*)(tOSIF_STOREID storeId, tagvObject* object, tOSIF_ERROR status,
                                       void* userData);
