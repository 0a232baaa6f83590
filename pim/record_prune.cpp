// Pruning empty properties.
#include "pim/record_prune.h"

#include "pim/object_release.h"

namespace {

bool HasValue(const tagProp* prop) {
  if (prop->pAttachment != nullptr) return true;
  for (const tagString* value = prop->pValues; value != nullptr; value = value->pNext)
    if (value->pszText != nullptr && *value->pszText != '\0') return true;
  return false;
}

template <size_t N>
void PruneLists(tagProp* (&lists)[N], int first, int last) {
  for (int list = first; list <= last; ++list) PruneEmptyProps(&lists[list]);
}

}  // namespace

void PruneEmptyProps(tagProp** list) {
  if (list == nullptr) return;
  tagProp** slot = list;
  while (*slot != nullptr) {
    tagProp* prop = *slot;
    if (HasValue(prop)) {
      slot = &prop->pNext;
      continue;
    }
    *slot = prop->pNext;
    prop->pNext = nullptr;  // FreeProp releases the rest of a list
    FreeProp(prop);
  }
}

void PruneVCard(tagvObject* record) {
  if (record != nullptr) PruneLists(record->card.pLists, VCARD_N, VCARD_OFFICELOC);
}

void PruneVCal(tagvObject* record) {
  if (record == nullptr) return;
  tagProp*(&lists)[VCAL_LIST_COUNT] = record->cal.pLists;
  if (record->cal.bEntryType == VCAL_ENTRY_EVENT) {
    PruneLists(lists, 0, VCAL_LIST_COUNT - 1);
  } else if (record->cal.bEntryType == VCAL_ENTRY_TODO) {
    // A to-do has no LOCATION and no X-QNTR-OL-MTSTATUS.
    PruneLists(lists, VCAL_CATEGORIES, VCAL_CLASS);
    PruneLists(lists, VCAL_DALARM, VCAL_ATTACH);
  }
}

void PruneVNote(tagvObject* record) {
  if (record != nullptr) PruneLists(record->note.pLists, 0, VNOTE_LIST_COUNT - 1);
}

void PruneVMsg(tagvObject* record) {
  if (record != nullptr) PruneLists(record->msg.pLists, VMSG_MIME_VERSION, VMSG_IMPORTANCE);
}

void PruneObject(int storeId, tagvObject* record) {
  switch (storeId) {
    case OSIF_STORE_PHONEBOOK: return PruneVCard(record);
    case OSIF_STORE_CALENDAR: return PruneVCal(record);
    case OSIF_STORE_NOTES: return PruneVNote(record);
    case OSIF_STORE_MSG_INBOX:
    case OSIF_STORE_MSG_SENT:
    case OSIF_STORE_MSG_OUTBOX:
    case OSIF_STORE_MSG_DRAFTS: return PruneVMsg(record);
    default: return;
  }
}
