// Deep copies of records, for callers that keep a record past the reader's callback (the readers
// release each record when the callback returns).
#pragma once

#include "pim/osif_types.h"

// Copies the list with every parameter, value, flag and code page; an attached file is copied
// to a new temporary file owned by the copy. 0; 11 when out of memory, 1 when a file cannot be
// copied (*copy then holds what was copied, to be released with FreeProp).
tOSIF_ERROR CopyPropList(const tagProp* list, tagProp** copy);
// Copies a contact, calendar entry or note record into the cleared record *copy (release it with
// FreeObject). 17 for the message stores, else as CopyPropList.
tOSIF_ERROR CopyObject(int storeId, const tagvObject* source, tagvObject* copy);
