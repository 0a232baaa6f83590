// CFolderItem: the shell item-id list of an item and the shell's change notifications.
#include "ftp/folder_item.h"

#include "ftp/apps_bridge_link.h"
#include "ftp/device_folder_mgr.h"
#include "ftp/pidl_helper.h"
#include "ftp/scoped_lock.h"
#include "platform/shell/shell_notify.h"

// Owns the item's shell id list and decides which folder changes reach the shell. A new folder
// without a list goes to the bridge's hook instead; with one, only a root is announced, once per
// manager, and a root's later changes wait for that. Direct notices stop while the bridge is
// exiting.
BOOL CFolderItem::IsShellSuppressed() {
  IFolderAppsBridge* pBridge = GetFolderAppsBridge();
  return pBridge != nullptr && pBridge->IsExiting() ? TRUE : FALSE;
}

void CFolderItem::SetPidl(LPITEMIDLIST pidl) {
  CScopedLock lock(&m_cs);
  // Setting the same list again must not free it, or the member would point to released memory.
  if (m_pidl == pidl) return;
  if (m_pidl != nullptr) CPidlHelper().Free(m_pidl);
  m_pidl = pidl;
}

LPCITEMIDLIST CFolderItem::GetPidl() {
  CScopedLock lock(&m_cs);
  return m_pidl;
}

void CFolderItem::NotifyShellCreated(BOOL fNotify) {
  CScopedLock lock(&m_cs);
  if (!m_fIsFolder) return;
  if (m_pidl == nullptr) {
    if (IFolderAppsBridge* pBridge = GetFolderAppsBridge()) pBridge->CallItemCreatedHook(this, fNotify);
    return;
  }
  // Only the device's root is announced by this item itself, and only once per manager.
  if (m_pParent != nullptr || !fNotify) return;
  // This item is a root here, so the climb takes no ancestor's lock inside this one.
  CDeviceFolderMgr* pMgr = GetDeviceFolderMgr();
  if (pMgr == nullptr || pMgr->IsShellNotified()) return;
  pMgr->SetShellNotified();
  if (!IsShellSuppressed()) SHChangeNotify(SHCNE_MKDIR, SHCNF_IDLIST | SHCNF_FLUSH, m_pidl, nullptr);
}

void CFolderItem::NotifyShellChanged() {
  CScopedLock lock(&m_cs);
  if (m_pidl == nullptr) return;
  if (m_pParent == nullptr) {
    CDeviceFolderMgr* pMgr = GetDeviceFolderMgr();
    if (pMgr == nullptr || !pMgr->IsShellNotified()) return;
  }
  if (!IsShellSuppressed()) SHChangeNotify(SHCNE_ATTRIBUTES, SHCNF_IDLIST, m_pidl, nullptr);
}
