// Removing the properties of a record that carry no value.
#pragma once

#include "pim/osif_types.h"

// Removes and releases every property without a non-empty value and without an attachment.
void PruneEmptyProps(tagProp** list);

// The lists N to OFFICELOC (PHOTO, SOUND, LOGO and SEND-PLAIN-TEXT-ONLY stay).
void PruneVCard(tagvObject* record);
// Every list of the record's entry type (none for an unknown one).
void PruneVCal(tagvObject* record);
void PruneVNote(tagvObject* record);
// The header lists MIME-VERSION to IMPORTANCE.
void PruneVMsg(tagvObject* record);
// By store, as ApplyTemplate.
void PruneObject(int storeId, tagvObject* record);
