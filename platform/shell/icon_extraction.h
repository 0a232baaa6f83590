// ExtractIconExW: icons of a module's icon groups, or of an .ico file, as icons that keep their
// pixels once the file is unloaded.
#pragma once

#include "platform/base/win_types.h"

// nIconIndex >= 0: the groups from that position, up to nIcons of them; negative: the group
// whose id is -nIconIndex. Each wanted size takes the image closest to 32 (large) or 16
// (small) pixels. -1 with both outputs NULL: the number of icons the file holds. The result is
// the number of icons made (0 with the error set when none: the file is missing, holds no such
// icon, or its icon data does not decode).
UINT ExtractIconExW(LPCWSTR lpszFile, int nIconIndex, HICON* phiconLarge, HICON* phiconSmall, UINT nIcons);
