// The display name of a PIM record: a contact's name, an entry's summary, a message's sender
// and subject.
#pragma once

#include <cstddef>

#include "pim/osif_types.h"

// FN, else the non-empty N components prefix, given, additional, family, suffix joined by blanks.
void GetVCardNameAsBSTR(tagvObject* object, WString* out);
// The name copied into at most nSize - 1 characters and terminated; returns its length.
size_t osif_GetObjectName(int store_id, tagvObject* object, LPWSTR pszObjectName, size_t nSize);
