// The network-number lists of the provider database: decimal numbers separated by blanks
// and/or commas ("20404, 20416"). Any other character counts as a separator too, so every
// scan ends.
#pragma once

#include <string_view>

#include "platform/base/win_types.h"

bool findNumNetInList(std::string_view list, int nProviderID);
// The list as the document gives it, converted in the thread's ANSI code page.
bool findNumNetInList(LPCWSTR bstrList, int nProviderID);
// The number as wide decimal text; false when it is not one.
bool findNumNetInList(LPCWSTR bstrList, LPCWSTR providerID);
