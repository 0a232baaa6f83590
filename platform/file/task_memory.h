// The task allocator that shell calls hand their results out with.
#pragma once

#include "platform/base/win_types.h"

LPVOID CoTaskMemAlloc(SIZE_T size);
void CoTaskMemFree(LPVOID memory);  // NULL is ignored
