// What the PIM layer reads of the PIM settings: the folder of the PIM chosen for a store, the
// e-mail attachment switches, and whether a PIM's registry key is there.
#pragma once

#include <cstddef>

#include "pim/osif_types.h"

// The folder path (at most nSize - 1 characters) of the installed PIM chosen for store 0 to 3.
// pbChanged (when given) tells whether the folder's name changed since it was last seen; the
// new name is then remembered. 0; 1 when the chosen PIM is not installed; 17 for other stores.
int osif_GetCfgFolder(int store_id, LPWSTR pszFolder, size_t nSize, bool* pbChanged);
// "SendEmailAttachments" and "ReceiveEmailAttachments" of the PIM settings, each true when 1.
void GetAttachmentFlags(bool* bSendAttach, bool* bReceiveAttach);
// Whether the key exists under HKEY_LOCAL_MACHINE.
bool IsPimPresent(LPCWSTR szRegKey);
