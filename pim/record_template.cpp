// Templates applied to records.
#include "pim/record_template.h"

#include <cstring>

#include "pim/prop_list.h"

namespace {

struct ParamPair {
  const char* first;
  const char* second;
};

// The parameter combinations of the contact's entry lists, in the order they are added.
constexpr ParamPair kAdrCombinations[] = {{"HOME", nullptr}, {"WORK", nullptr}};
constexpr ParamPair kTelCombinations[] = {
    {"HOME", nullptr},  {"WORK", nullptr},  {"HOME", "VOICE"},        {"WORK", "VOICE"},       {"HOME", "FAX"},
    {"WORK", "FAX"},    {"CELL", nullptr},  {"PAGER", nullptr},       {"CAR", nullptr},        {"ISDN", nullptr},
    {"VOICE", nullptr}, {"FAX", nullptr},   {"TYPE=X-ASSISTANT", nullptr}, {"TYPE=X-RADIO", nullptr},
    {"TYPE=X-TTY-TTD", nullptr}};
constexpr ParamPair kUrlCombinations[] = {{"HOME", nullptr}, {"WORK", nullptr}};
constexpr ParamPair kEmailCombinations[] = {{"INTERNET", nullptr}};

bool SlotAsks(const tagTemplateSlot& slot) { return slot.bWanted != 0 || slot.pEntries != nullptr; }

// A "TYPE=X-..." parameter is also found in the bare form the contact reader stores
// ("X-ASSISTANT" for an assistant's telephone), so such a property is not added twice.
const char* RecordForm(const char* param) {
  return std::strncmp(param, "TYPE=", 5) == 0 ? param + 5 : param;
}

template <size_t N>
void AddAskedCombinations(tagProp** list, const tagTemplateSlot& slot, const ParamPair (&combinations)[N]) {
  for (const ParamPair& c : combinations) {
    if (FindEntryByParam(slot.pEntries, c.first, c.second) == nullptr) continue;
    if (FindPropByParam(*list, RecordForm(c.first), c.second) != nullptr) continue;
    AddPropWithParams(list, c.first, c.second);
  }
}

template <size_t N>
void EnsureAsked(tagProp** lists, const tagObjectTemplate* pattern, const int (&asked)[N]) {
  for (const int list : asked)
    if (SlotAsks(pattern->aSlots[list])) EnsureProp(&lists[list]);
}

}  // namespace

void EnsureProp(tagProp** list) {
  if (list != nullptr && *list == nullptr) AppendProp(list);
}

void AddPropWithParams(tagProp** list, const char* param, const char* second) {
  if (list == nullptr || param == nullptr || FindPropByParam(*list, param, second) != nullptr) return;
  tagProp* prop = AppendProp(list);
  if (prop == nullptr) return;
  NewString(&prop->pValues);
  AddPropParam(prop, param);
  if (second != nullptr) AddPropParam(prop, second);
}

void ApplyVCardTemplate(tagvObject* record, const tagObjectTemplate* pattern) {
  if (record == nullptr || pattern == nullptr) return;
  tagProp** lists = record->card.pLists;
  static constexpr int kSingle[] = {VCARD_N, VCARD_FN, VCARD_NICKNAME, VCARD_ORG, VCARD_TITLE, VCARD_ROLE};
  EnsureAsked(lists, pattern, kSingle);
  for (int list = VCARD_NOTE; list <= VCARD_CATEGORIES; ++list)
    if (SlotAsks(pattern->aSlots[list])) EnsureProp(&lists[list]);
  AddAskedCombinations(&lists[VCARD_ADR], pattern->aSlots[VCARD_ADR], kAdrCombinations);
  AddAskedCombinations(&lists[VCARD_TEL], pattern->aSlots[VCARD_TEL], kTelCombinations);
  AddAskedCombinations(&lists[VCARD_URL], pattern->aSlots[VCARD_URL], kUrlCombinations);
  AddAskedCombinations(&lists[VCARD_EMAIL], pattern->aSlots[VCARD_EMAIL], kEmailCombinations);
}

void ApplyVCalTemplate(tagvObject* record, const tagObjectTemplate* pattern) {
  if (record == nullptr || pattern == nullptr) return;
  static constexpr int kToDo[] = {VCAL_CATEGORIES, VCAL_COMPLETED, VCAL_DESCRIPTION, VCAL_PRIORITY,
                                  VCAL_STATUS,     VCAL_SUMMARY,   VCAL_CLASS};
  static constexpr int kEvent[] = {VCAL_CATEGORIES, VCAL_DESCRIPTION, VCAL_PRIORITY, VCAL_STATUS,  VCAL_SUMMARY,
                                   VCAL_CLASS,      VCAL_LOCATION,    VCAL_ATTENDEE, VCAL_MTSTATUS};
  if (record->cal.bEntryType == VCAL_ENTRY_TODO) EnsureAsked(record->cal.pLists, pattern, kToDo);
  if (record->cal.bEntryType == VCAL_ENTRY_EVENT) EnsureAsked(record->cal.pLists, pattern, kEvent);
}

void ApplyVNoteTemplate(tagvObject* record, const tagObjectTemplate* pattern) {
  if (record == nullptr || pattern == nullptr) return;
  static constexpr int kAsked[] = {VNOTE_CATEGORIES, VNOTE_BODY};
  EnsureAsked(record->note.pLists, pattern, kAsked);
}

void ApplyVMsgTemplate(tagvObject* record, const tagObjectTemplate* pattern) {
  if (record == nullptr || pattern == nullptr) return;
  static constexpr int kAsked[] = {VMSG_FROM, VMSG_TO, VMSG_CC, VMSG_BCC, VMSG_REPLY_TO, VMSG_SUBJECT};
  EnsureAsked(record->msg.pLists, pattern, kAsked);
}

void ApplyTemplate(int storeId, tagvObject* record, const tagObjectTemplate* pattern) {
  if (pattern == nullptr) return;
  switch (storeId) {
    case OSIF_STORE_PHONEBOOK: return ApplyVCardTemplate(record, pattern);
    case OSIF_STORE_CALENDAR: return ApplyVCalTemplate(record, pattern);
    case OSIF_STORE_NOTES: return ApplyVNoteTemplate(record, pattern);
    case OSIF_STORE_MSG_INBOX:
    case OSIF_STORE_MSG_SENT:
    case OSIF_STORE_MSG_OUTBOX:
    case OSIF_STORE_MSG_DRAFTS: return ApplyVMsgTemplate(record, pattern);
    default: return;
  }
}
