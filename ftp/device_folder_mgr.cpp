// CDeviceFolderMgr: members under the manager's own lock.
#include "ftp/device_folder_mgr.h"

#include <cstring>

#include "ftp/command_state_mgr_link.h"
#include "ftp/folder_item.h"
#include "ftp/scoped_lock.h"

CDeviceFolderMgr::CDeviceFolderMgr() {
  InitializeCriticalSection(&m_cs);
  // Made outside this lock: the command manager's lock comes before this one, and its
  // constructor takes it.
  ICommandStateMgr* pCommandMgr = nullptr;
  if (PFN_CREATE_COMMAND_STATE_MGR pfnCreate = GetCommandStateMgrFactory()) pCommandMgr = pfnCreate(this);
  CScopedLock lock(&m_cs);
  m_pCommandMgr = pCommandMgr;
}

CDeviceFolderMgr::~CDeviceFolderMgr() {
  // The tree, then the command manager, both outside this lock: the command manager's end
  // waits for callbacks that hold its lock and then ask for this one.
  CFolderItem* pRoot = nullptr;
  ICommandStateMgr* pCommandMgr = nullptr;
  {
    // Both members are null before anything is deleted, so a callback that calls a getter
    // meanwhile gets null, not an object being destroyed.
    CScopedLock lock(&m_cs);
    pRoot = m_pRootItem;
    m_pRootItem = nullptr;
    pCommandMgr = m_pCommandMgr;
    m_pCommandMgr = nullptr;
  }
  delete pRoot;
  delete pCommandMgr;
  DeleteCriticalSection(&m_cs);
}

ICommandStateMgr* CDeviceFolderMgr::GetFtpCommandMgr() {
  CScopedLock lock(&m_cs);
  return m_pCommandMgr;
}

void CDeviceFolderMgr::SetRootItem(CFolderItem* pRoot) {
  CScopedLock lock(&m_cs);
  // Setting the current root again must not delete the tree that is being kept.
  if (pRoot == m_pRootItem) return;
  delete m_pRootItem;
  m_pRootItem = pRoot;
}

CFolderItem* CDeviceFolderMgr::GetRootItem() {
  CScopedLock lock(&m_cs);
  return m_pRootItem;
}

void CDeviceFolderMgr::SetBdAddr(const BYTE* bdAddr) {
  CScopedLock lock(&m_cs);
  std::memcpy(m_bdAddr, bdAddr, BD_ADDR_LEN);
}

void CDeviceFolderMgr::GetBdAddr(BYTE* bdAddr) {
  CScopedLock lock(&m_cs);
  std::memcpy(bdAddr, m_bdAddr, BD_ADDR_LEN);
}

DWORD CDeviceFolderMgr::GetFtpConnection() {
  CScopedLock lock(&m_cs);
  return m_hFtpConnection;
}

void CDeviceFolderMgr::SetFtpConnection(DWORD hConnection) {
  CScopedLock lock(&m_cs);
  m_hFtpConnection = hConnection;
}

BOOL CDeviceFolderMgr::IsShellNotified() {
  CScopedLock lock(&m_cs);
  return m_fShellNotified != 0 ? TRUE : FALSE;
}

void CDeviceFolderMgr::SetShellNotified() {
  CScopedLock lock(&m_cs);
  m_fShellNotified = 1;
}
