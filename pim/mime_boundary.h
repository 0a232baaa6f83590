// Choosing the boundary of new multipart content: one that no part of the chain contains.
#pragma once

#include <cstddef>

#include "pim/osif_types.h"

// "----=_NextPart_" and three digits.
inline constexpr size_t OSIF_BOUNDARY_CHARS = 18;

// The first of "----=_NextPart_001" to "----=_NextPart_999" that occurs in no part of the
// chain, neither in a body's text nor in its attached file (a file that cannot be read counts
// as not containing any); false when all of them occur or out holds less than 19 characters.
bool FindFreeBoundary(const tagContent* chain, char* out, size_t outSize);
// A multipart header of the kind (1 mixed to 4 parallel) with a free boundary and the content
// type "multipart/<kind>; boundary="<boundary>"". 0; 1 for another kind or no free boundary
// (*header unchanged); 11 when out of memory.
tOSIF_ERROR MakeMultipartHeader(tagMultipartHeader** header, const tagContent* chain, DWORD kind);
