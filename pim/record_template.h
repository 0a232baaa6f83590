// Completing a record from a template: an empty property for every field the template asks
// for, so that a synchronisation engine finds a place for each.
#pragma once

#include "pim/osif_types.h"

// One entry of a template slot: the parameter texts of one property that is asked for
// ("HOME", "WORK" and "VOICE", "TYPE=X-ASSISTANT", ...).
struct tagTemplateEntry {
  tagString* pParams;
  tagTemplateEntry* pNext;
};

// A slot asks for its field when it is wanted or holds entries; entries matter for the
// contact lists ADR, TEL, URL and EMAIL.
struct tagTemplateSlot {
  BYTE bWanted;
  tagTemplateEntry* pEntries;
};

// Record-shaped: one slot per list of the target record, indexed as its lists are (VCARD_*,
// VCAL_*, VNOTE_*, VMSG_*).
inline constexpr size_t OSIF_TEMPLATE_SLOTS = VCARD_LIST_COUNT;
struct tagObjectTemplate {
  tagTemplateSlot aSlots[OSIF_TEMPLATE_SLOTS];
};

// Appends an empty property (no values) when the list is empty.
void EnsureProp(tagProp** list);
// Unless a property with these parameters exists, appends one with the parameters and one
// empty value.
void AddPropWithParams(tagProp** list, const char* param, const char* second);

void ApplyVCardTemplate(tagvObject* record, const tagObjectTemplate* pattern);
// By the record's entry type (nothing for an unknown one).
void ApplyVCalTemplate(tagvObject* record, const tagObjectTemplate* pattern);
void ApplyVNoteTemplate(tagvObject* record, const tagObjectTemplate* pattern);
void ApplyVMsgTemplate(tagvObject* record, const tagObjectTemplate* pattern);
// By store: 0 contact, 1 calendar, 2 note, 3 to 6 message; nothing without a template.
void ApplyTemplate(int storeId, tagvObject* record, const tagObjectTemplate* pattern);
