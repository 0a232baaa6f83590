// A fetched file's bytes land in a part file beside the file it is for, which it replaces only
// once whole: an interrupted fetch leaves the original as it was, never a fragment under its name.
#pragma once

#include "platform/base/win_types.h"

// An empty, newly made part file in target's folder ("zel" and a hexadecimal number); its path
// goes to *pPart. ERROR_SUCCESS, or the code of the failure with *pPart unchanged.
DWORD CreatePartFile(const WString& target, WString* pPart);
// Renames the whole part file over target (replacing it). On failure the part file is removed,
// target stays as it was, and the code is returned.
DWORD CommitPartFile(const WString& part, const WString& target);
// Removes a part file that will not be committed (traced when it cannot be).
void DiscardPartFile(const WString& part);
