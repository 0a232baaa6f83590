// The hooks the remote file browser calls into the layer above it when they are set.
#pragma once

#include "platform/base/win_types.h"
#include "platform/shell/shell_types.h"

class CFolderItem;

namespace orvapiM {

// A command queue has run empty.
using PFN_APPS_REFRESH = void (*)();
// A close command was queued.
using PFN_APPS_FTP_CLOSE = void (*)();
// The close response arrived for the device (six bytes, most significant first).
using PFN_APPS_FTP_CLOSED = void (*)(const BYTE* bdAddr);
// A browse command ran for the folder's shell item.
using PFN_APPS_BROWSE = void (*)(LPCITEMIDLIST pidl);
// A folder item was created; the flag says whether the shell is to be told.
using PFN_APPS_ITEM_CREATED = int (*)(CFolderItem* pItem, BOOL fNotify);

}  // namespace orvapiM
