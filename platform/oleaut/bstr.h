// System strings (BSTR): wide text with its byte length stored just before it, allocated and
// freed by the system so that one component can hand one to another.
#pragma once

#include "platform/base/win_types.h"

using BSTR = WCHAR*;

// NULL for a NULL text or when memory runs out.
BSTR SysAllocString(LPCWSTR text);
// length characters of text (uninitialised when text is NULL) and a NUL.
BSTR SysAllocStringLen(LPCWSTR text, UINT length);
void SysFreeString(BSTR text);  // NULL is ignored
UINT SysStringLen(BSTR text);   // in characters; 0 for NULL
