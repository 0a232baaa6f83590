// One settings record written in one registry transaction: all of its values, or none.
#pragma once

#include <functional>

#include "platform/base/win_types.h"
#include "platform/registry/registry.h"

// Opens hRoot \ szPath with the store's write access (creating it with fCreate) inside a new
// transaction, runs write on the key and commits when write succeeded. The first failure:
// of the open, of write (then nothing it wrote is kept) or of the commit.
DWORD WriteCfgRecord(HKEY hRoot, LPCWSTR szPath, bool fCreate, const std::function<DWORD(HKEY)>& write);
