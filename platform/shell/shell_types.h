// Shell item-id lists: a run of items, each starting with its own 16-bit byte count, ended by
// an item whose count is 0.
#pragma once

#include "platform/base/win_types.h"

#pragma pack(push, 1)
struct SHITEMID {
  USHORT cb;  // bytes of this item, cb included
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
#pragma pack(pop)
static_assert(sizeof(SHITEMID) == 3);

using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
