// Record comparison.
#include "pim/record_compare.h"

#include <cstring>

#include "pim/prop_list.h"

namespace {

constexpr size_t kTelSlots = 9;
constexpr size_t kMostTelDigits = 100;

bool IsEmptyText(const char* text) { return text == nullptr || *text == '\0'; }

// The number of nodes up to and including the last one with a non-empty text.
size_t NodesUpToLastText(const tagString* list) {
  size_t count = 0;
  size_t last = 0;
  for (const tagString* node = list; node != nullptr; node = node->pNext) {
    ++count;
    if (!IsEmptyText(node->pszText)) last = count;
  }
  return last;
}

// The slot a TEL property's parameters give it.
size_t TelSlot(const tagProp* prop) {
  tagString* params = prop->pParams;
  const bool fax = FindString(params, "FAX") != nullptr;
  if (FindString(params, "WORK") != nullptr) return fax ? 1 : 0;
  if (FindString(params, "HOME") != nullptr) return fax ? 3 : 2;
  if (FindString(params, "CELL") != nullptr) return 4;
  if (FindString(params, "CAR") != nullptr) return 5;
  if (FindString(params, "PAGER") != nullptr) return 6;
  if (FindString(params, "ISDN") != nullptr) return 7;
  if (params == nullptr || IsEmptyText(params->pszText)) return 2;
  return fax ? 3 : 8;
}

struct TelDigits {
  char slots[kTelSlots][kMostTelDigits + 1] = {};
};

// Every TEL property with a first value fills its slot; a later one replaces an earlier one.
void FillTelSlots(const tagProp* list, TelDigits* digits) {
  for (const tagProp* prop = list; prop != nullptr; prop = prop->pNext) {
    const char* value = prop->pValues != nullptr ? prop->pValues->pszText : nullptr;
    if (IsEmptyText(value)) continue;
    char* slot = digits->slots[TelSlot(prop)];
    size_t n = 0;
    for (const char* p = value; *p != '\0' && n < kMostTelDigits; ++p)
      if (*p >= '0' && *p <= '9') slot[n++] = *p;
    slot[n] = '\0';
  }
}

bool ListsDiffer(const tagProp* a, const tagProp* b) {
  return a != nullptr && b != nullptr && ComparePropLists(a, b) != OSIF_COMPARE_EQUAL;
}

}  // namespace

int CompareText(const char* a, const char* b) {
  const bool emptyA = IsEmptyText(a);
  const bool emptyB = IsEmptyText(b);
  if (emptyA && emptyB) return OSIF_COMPARE_EQUAL;
  if (emptyA || emptyB) return OSIF_COMPARE_ONE_SIDE;
  return std::strcmp(a, b) == 0 ? OSIF_COMPARE_EQUAL : OSIF_COMPARE_DIFFERENT;
}

bool IsStringListEmpty(const tagString* list) { return NodesUpToLastText(list) == 0; }

int CompareStringLists(const tagString* a, const tagString* b) {
  const size_t textsA = NodesUpToLastText(a);
  const size_t textsB = NodesUpToLastText(b);
  if (textsA == 0 && textsB == 0) return OSIF_COMPARE_EQUAL;
  if (textsA == 0 || textsB == 0) return OSIF_COMPARE_ONE_SIDE;
  // Past the first pair, a rest that is empty on one side only counts as a difference.
  for (size_t i = 0; i < textsA && i < textsB; ++i, a = a->pNext, b = b->pNext)
    if (CompareText(a->pszText, b->pszText) != OSIF_COMPARE_EQUAL) return OSIF_COMPARE_DIFFERENT;
  return textsA == textsB ? OSIF_COMPARE_EQUAL : OSIF_COMPARE_DIFFERENT;
}

int ComparePresence(const void* a, const void* b) {
  return (a != nullptr) == (b != nullptr) ? OSIF_COMPARE_EQUAL : OSIF_COMPARE_ONE_SIDE;
}

int ComparePropLists(const tagProp* a, const tagProp* b) {
  for (; a != nullptr && b != nullptr; a = a->pNext, b = b->pNext) {
    if (CompareStringLists(a->pParams, b->pParams) != OSIF_COMPARE_EQUAL) continue;
    if (a->dwFlags != b->dwFlags || CompareStringLists(a->pValues, b->pValues) == OSIF_COMPARE_DIFFERENT)
      return OSIF_COMPARE_DIFFERENT;
  }
  return OSIF_COMPARE_EQUAL;
}

int CompareTelLists(const tagProp* a, const tagProp* b) {
  TelDigits digitsA;
  TelDigits digitsB;
  FillTelSlots(a, &digitsA);
  FillTelSlots(b, &digitsB);
  for (size_t slot = 0; slot < kTelSlots; ++slot)
    if (CompareText(digitsA.slots[slot], digitsB.slots[slot]) == OSIF_COMPARE_DIFFERENT) return OSIF_COMPARE_DIFFERENT;
  return OSIF_COMPARE_EQUAL;
}

bool CompareVCards(const tagvObject* a, const tagvObject* b) {
  if (a == nullptr || b == nullptr) return false;
  static constexpr int kCompared[] = {
      VCARD_NICKNAME, VCARD_ADR, VCARD_ORG, VCARD_TITLE, VCARD_ROLE, VCARD_TEL, VCARD_URL, VCARD_EMAIL, VCARD_NOTE,
      VCARD_BDAY, VCARD_SPOUSE, VCARD_ANNIVERSARY, VCARD_CHILDREN, VCARD_ASSISTANT, VCARD_MANAGER, VCARD_GENDER,
      VCARD_NETMEETING_SERVER, VCARD_NETMEETING_ALIAS, VCARD_FREE_BUSY, VCARD_CATEGORIES, VCARD_PHOTO, VCARD_SOUND,
      VCARD_LOGO, VCARD_SEND_PLAIN_TEXT_ONLY};
  for (const int list : kCompared) {
    const tagProp* listA = a->card.pLists[list];
    const tagProp* listB = b->card.pLists[list];
    if (list == VCARD_TEL) {
      if (listA != nullptr && listB != nullptr && CompareTelLists(listA, listB) != OSIF_COMPARE_EQUAL) return true;
    } else if (ListsDiffer(listA, listB)) {
      return true;
    }
  }
  return false;
}

bool CompareVCalEntries(const tagvObject* a, const tagvObject* b) {
  if (a == nullptr || b == nullptr) return false;
  static constexpr int kToDo[] = {VCAL_DESCRIPTION, VCAL_PRIORITY, VCAL_CLASS};
  static constexpr int kEvent[] = {VCAL_DESCRIPTION, VCAL_PRIORITY, VCAL_CLASS, VCAL_LOCATION};
  auto differ = [a, b](const auto& lists) {
    for (const int list : lists)
      if (ListsDiffer(a->cal.pLists[list], b->cal.pLists[list])) return true;
    return false;
  };
  if (a->cal.bEntryType == VCAL_ENTRY_TODO) return differ(kToDo);
  if (a->cal.bEntryType == VCAL_ENTRY_EVENT) return differ(kEvent);
  return false;
}

bool CompareVNotes(const tagvObject*, const tagvObject*) { return false; }
bool CompareVMsgs(const tagvObject*, const tagvObject*) { return false; }

bool CompareObjects(int storeId, const tagvObject* a, const tagvObject* b) {
  switch (storeId) {
    case OSIF_STORE_PHONEBOOK: return CompareVCards(a, b);
    case OSIF_STORE_CALENDAR: return CompareVCalEntries(a, b);
    default: return false;
  }
}
