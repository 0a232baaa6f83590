// Deep copies of records.
#include "pim/record_copy.h"

#include <cstring>

#include "pim/osif_alloc.h"
#include "pim/osif_file.h"
#include "pim/prop_list.h"

namespace {

tOSIF_ERROR CopyStringList(const tagString* list, tagString** copy) {
  tagString** tail = copy;
  for (const tagString* node = list; node != nullptr; node = node->pNext) {
    tagString* made = NewString(tail);
    if (made == nullptr) return OSIF_ERROR_NO_MEMORY;
    if (node->pszText != nullptr) {
      CopyStringValue(&made->pszText, node->pszText);
      if (made->pszText == nullptr) return OSIF_ERROR_NO_MEMORY;
    }
    tail = &made->pNext;
  }
  return OSIF_SUCCESS;
}

tOSIF_ERROR CopyAttachment(const tagAttachment* attachment, tagProp* copy) {
  if (attachment == nullptr || attachment->pszPath == nullptr) return OSIF_SUCCESS;
  WCHAR path[MAX_PATH + 1] = {};
  if (FILE_TempFilename(path) != 0) return OSIF_ERROR_FAILURE;
  if (FILE_Copy(attachment->pszPath, path) != 0) {
    FILE_Remove(path);
    return OSIF_ERROR_FAILURE;
  }
  FileToProp(path, copy);
  if (copy->pAttachment != nullptr) return OSIF_SUCCESS;
  FILE_Remove(path);
  return OSIF_ERROR_NO_MEMORY;
}

template <size_t N>
tOSIF_ERROR CopyLists(tagProp* const (&source)[N], tagProp* (&copy)[N]) {
  for (size_t i = 0; i < N; ++i) {
    const tOSIF_ERROR result = CopyPropList(source[i], &copy[i]);
    if (result != OSIF_SUCCESS) return result;
  }
  return OSIF_SUCCESS;
}

}  // namespace

tOSIF_ERROR CopyPropList(const tagProp* list, tagProp** copy) {
  if (copy == nullptr) return OSIF_ERROR_FAILURE;
  tagProp** end = PropListEnd(copy);
  for (const tagProp* prop = list; prop != nullptr; prop = prop->pNext) {
    tagProp* made = AppendPropAt(&end);
    if (made == nullptr) return OSIF_ERROR_NO_MEMORY;
    made->dwFlags = prop->dwFlags;
    made->uCodePage = prop->uCodePage;
    tOSIF_ERROR result = CopyStringList(prop->pParams, &made->pParams);
    if (result == OSIF_SUCCESS) result = CopyStringList(prop->pValues, &made->pValues);
    if (result == OSIF_SUCCESS) result = CopyAttachment(prop->pAttachment, made);
    if (result != OSIF_SUCCESS) return result;
  }
  return OSIF_SUCCESS;
}

tOSIF_ERROR CopyObject(int storeId, const tagvObject* source, tagvObject* copy) {
  if (source == nullptr || copy == nullptr) return OSIF_ERROR_FAILURE;
  std::memcpy(copy->szLuid, source->szLuid, sizeof(copy->szLuid));
  std::memcpy(copy->szVersion, source->szVersion, sizeof(copy->szVersion));
  switch (storeId) {
    case OSIF_STORE_PHONEBOOK:
      return CopyLists(source->card.pLists, copy->card.pLists);
    case OSIF_STORE_CALENDAR:
      copy->cal.bEntryType = source->cal.bEntryType;
      copy->cal.bAllDayEvent = source->cal.bAllDayEvent;
      std::memcpy(copy->cal.szCallerText, source->cal.szCallerText, sizeof(copy->cal.szCallerText));
      return CopyLists(source->cal.pLists, copy->cal.pLists);
    case OSIF_STORE_NOTES:
      return CopyLists(source->note.pLists, copy->note.pLists);
    default:
      return OSIF_ERROR_INVALID_STORE;
  }
}
