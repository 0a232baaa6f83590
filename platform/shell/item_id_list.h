// Item-id list arithmetic: size, copy and joining a folder's list with a child's.
#pragma once

#include "platform/shell/shell_types.h"

// Bytes of the list with its terminator; 0 for NULL.
UINT ILGetSize(LPCITEMIDLIST pidl);
// New lists from the task allocator (free with ILFree); NULL when out of memory or for a NULL
// argument (ILCombine takes a NULL part as empty, NULL when both are).
LPITEMIDLIST ILClone(LPCITEMIDLIST pidl);
LPITEMIDLIST ILCombine(LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2);
