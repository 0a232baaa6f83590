// Whether two versions of a record differ, field by field, as a synchronisation engine asks it.
#pragma once

#include "pim/osif_types.h"

// Results of the list comparisons.
inline constexpr int OSIF_COMPARE_EQUAL = 0;      // equal, or both empty
inline constexpr int OSIF_COMPARE_DIFFERENT = 1;
inline constexpr int OSIF_COMPARE_ONE_SIDE = 2;   // present on one side only

// Texts: a missing text counts as empty; non-empty ones compare byte for byte.
int CompareText(const char* a, const char* b);
// True for no list and for a list whose nodes hold no non-empty text.
bool IsStringListEmpty(const tagString* list);
// Node by node: 2 when exactly one list is empty, 1 at the first differing text or when one
// list holds more non-empty texts than the other.
int CompareStringLists(const tagString* a, const tagString* b);
// 0 when both or neither are present, else 2.
int ComparePresence(const void* a, const void* b);
// Properties pair by pair: a pair with equal parameters differs by its flags or by values that
// compare as 1; pairs with different parameters are skipped. 1 or 0.
int ComparePropLists(const tagProp* a, const tagProp* b);
// TEL lists by the digits of each telephone slot (work, home, their faxes, cell, car, pager,
// ISDN, other): 1 when a slot filled on both sides differs, else 0.
int CompareTelLists(const tagProp* a, const tagProp* b);

// True when the records differ in the compared fields (N, FN and OFFICELOC are not compared;
// a list is compared only when both records have it).
bool CompareVCards(const tagvObject* a, const tagvObject* b);
// By a's entry type: to-dos by DESCRIPTION, PRIORITY and CLASS, events also by LOCATION.
bool CompareVCalEntries(const tagvObject* a, const tagvObject* b);
// Notes and messages are never found to differ.
bool CompareVNotes(const tagvObject* a, const tagvObject* b);
bool CompareVMsgs(const tagvObject* a, const tagvObject* b);
// By store: contacts and calendar entries; false for every other store.
bool CompareObjects(int storeId, const tagvObject* a, const tagvObject* b);
