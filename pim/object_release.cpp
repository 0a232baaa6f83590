// Releasing PIM records.
#include "pim/object_release.h"

#include <cstring>

#include "pim/osif_alloc.h"
#include "pim/osif_file.h"

// Frees the linked structures that hang from a PIM record, reading each next pointer before its
// node goes. FreeObject chooses the lists by store id and then zeroes the record, while
// FreeCalendarEntry empties only the calendar part. Freeing a property also deletes its
// attachment's file, so a file that must outlive the record has to be copied first. The block of
// the record itself is not freed here and stays with the caller.
void FreeStringList(tagString* node) {
  while (node != nullptr) {
    tagString* next = node->pNext;
    OSIF_Free(node->pszText);
    OSIF_Free(node);
    node = next;
  }
}

void FreeAttachment(tagAttachment* attachment) {
  if (attachment == nullptr) return;
  if (attachment->pszPath != nullptr) {
    // The path text is needed to delete the file, so it is freed afterwards. A failed removal is
    // only logged, and the memory is released all the same.
    FILE_Remove(attachment->pszPath);
    OSIF_Free(attachment->pszPath);
  }
  OSIF_Free(attachment);
}

void FreeProp(tagProp* prop) {
  while (prop != nullptr) {
    tagProp* next = prop->pNext;
    FreeStringList(prop->pParams);
    FreeStringList(prop->pValues);
    FreeAttachment(prop->pAttachment);
    OSIF_Free(prop);
    prop = next;
  }
}

void FreeContent(tagContent* content) {
  while (content != nullptr) {
    tagContent* next = content->pNext;
    FreeStringList(content->pContentType);
    FreeStringList(content->pTransferEncoding);
    FreeProp(content->pBody);
    OSIF_Free(content);
    content = next;
  }
}

void FreeMultipartHeader(tagMultipartHeader* header) {
  if (header == nullptr) return;
  FreeStringList(header->pBoundary);
  FreeStringList(header->pContentType);
  FreeStringList(header->pTransferEncoding);
  OSIF_Free(header);
}

namespace {
template <size_t N>
void FreeLists(tagProp* (&lists)[N]) {
  for (tagProp*& list : lists) {
    FreeProp(list);
    // FreeCalendarEntry does not zero the record, so without this the next entry would start with
    // dangling lists.
    list = nullptr;
  }
}
}  // namespace

void FreeCalendarEntry(tagvObject* record) {
  if (record == nullptr) return;
  FreeLists(record->cal.pLists);
  record->cal.bEntryType = VCAL_ENTRY_UNKNOWN;
  record->cal.bAllDayEvent = 0;
}

void FreeObject(int storeId, tagvObject* record) {
  if (record == nullptr) return;
  // The id must match the store the record was filled for: the memset below wipes the pointers, so
  // lists skipped here can no longer be reached through the record.
  switch (storeId) {
    case OSIF_STORE_PHONEBOOK:
      FreeLists(record->card.pLists);
      break;
    case OSIF_STORE_CALENDAR:
      // Every list, whatever the entry type: an entry cut off before its END has type 0
      // and still holds lists.
      FreeLists(record->cal.pLists);
      break;
    case OSIF_STORE_NOTES:
      FreeLists(record->note.pLists);
      break;
    case OSIF_STORE_MSG_INBOX:
    case OSIF_STORE_MSG_SENT:
    case OSIF_STORE_MSG_OUTBOX:
    case OSIF_STORE_MSG_DRAFTS:
      for (tagString* list : record->msg.pStrings) FreeStringList(list);
      FreeLists(record->msg.pLists);
      FreeMultipartHeader(record->msg.pMultipart);
      FreeContent(record->msg.pContent);
      break;
    default:
      break;
  }
  std::memset(record, 0, sizeof(*record));
}
