// Releasing PIM records: lists with their texts, properties with their attached temporary
// files, content chains, and whole records by store.
#pragma once

#include "pim/osif_types.h"

// Each releases the node given and every node after it in its list.
void FreeStringList(tagString* node);
void FreeProp(tagProp* prop);  // deletes the files of the attachments
void FreeContent(tagContent* content);
void FreeMultipartHeader(tagMultipartHeader* header);
// Releases one attachment and deletes its file.
void FreeAttachment(tagAttachment* attachment);

// Releases the lists of the record as its store lays them out, then clears the whole record
// (any other store id: only the clearing).
void FreeObject(int storeId, tagvObject* record);
// Releases and clears the entry part of a calendar record (entry type, lists, all-day flag),
// so the next entry read into it starts empty.
void FreeCalendarEntry(tagvObject* record);
