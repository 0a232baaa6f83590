// The application object's folder managers and the entry points over them.
#include <cstring>

#include "api/apps_app.h"
#include "api/apps_trace.h"
#include "api/zel_apps.h"
#include "core/lock.h"
#include "ftp/command_state_mgr.h"
#include "ftp/file_transfer_dlg.h"
#include "ftp/folder_item.h"
#include "platform/kernel/clock.h"

namespace orvapiM {
namespace {

// Keeps the list of per-device folder managers and carries out operations across them, with thin
// exported functions on top. m_folderLock guards the list only. Work that reaches into a manager's
// command queue runs over a copy from FolderMgrsNow, and managers are destroyed after the lock is
// left, because the queue may call back into the list. Pointers handed out by the find and add
// methods own nothing and last until the manager is removed.
constexpr DWORD kAfterTransferAbortMs = 500;
constexpr int kTerminatedDialogResult = 2;

// Both arguments must have six readable bytes. Copying into integers avoids any alignment demand,
// and since both sides are loaded alike the machine's byte order does not change the outcome.
bool SameAddress(const BYTE* a, const BYTE* b) {
  DWORD a4 = 0, b4 = 0;
  WORD a2 = 0, b2 = 0;
  std::memcpy(&a4, a, sizeof a4);
  std::memcpy(&b4, b, sizeof b4);
  std::memcpy(&a2, a + 4, sizeof a2);
  std::memcpy(&b2, b + 4, sizeof b2);
  return a4 == b4 && a2 == b2;
}

// Null when the manager has no command manager or has one of another type; callers skip such
// managers.
CBtnCommandStateMgr* CommandMgrOf(CDeviceFolderMgr& mgr) {
  return dynamic_cast<CBtnCommandStateMgr*>(mgr.GetFtpCommandMgr());
}

}  // namespace

CDeviceFolderMgr* CZelAppsApp::FindFolderMgr(const BYTE* bdAddr) {
  if (bdAddr == nullptr) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(m_folderLock);
  for (const auto& mgr : m_arrFolderMgrs) {
    BYTE address[BD_ADDR_LEN];
    mgr->GetBdAddr(address);
    if (SameAddress(address, bdAddr)) return mgr.get();
  }
  return nullptr;
}

CDeviceFolderMgr* CZelAppsApp::FindFolderMgrOfRoot(const CFolderItem* pRoot) {
  std::lock_guard<std::recursive_mutex> hold(m_folderLock);
  for (const auto& mgr : m_arrFolderMgrs)
    if (mgr->GetRootItem() == pRoot) return mgr.get();
  return nullptr;
}

// No check is made for an address already listed: a second manager for it is appended and stays
// hidden from FindFolderMgr until the first is removed.
CDeviceFolderMgr* CZelAppsApp::AddFolderMgr(const BYTE* bdAddr, LPCWSTR szName, BOOL fNotify) {
  const WString name = szName != nullptr ? szName : u"";
  AppsTrace(u"CZelAppsApp::AddFolderMgr, %s", name.c_str());
  auto root = std::make_unique<CFolderItem>();
  root->SetName(name);
  // Kept because release() below empties root, while the item is still needed for the notification
  // at the end.
  CFolderItem* rootItem = root.get();
  auto mgr = std::make_shared<CDeviceFolderMgr>();
  mgr->SetRootItem(root.release());
  mgr->SetBdAddr(bdAddr);
  CDeviceFolderMgr* added = mgr.get();
  {
    std::lock_guard<std::recursive_mutex> hold(m_folderLock);
    m_arrFolderMgrs.push_back(std::move(mgr));
  }
  // Told only after the manager is in the list and the lock is left, so code called from here can
  // already find it.
  rootItem->NotifyShellCreated(fNotify);
  AppsTrace(u"CZelAppsApp::AddFolderMgr, done");
  return added;
}

// pMgr is only compared, never dereferenced, so a pointer to a manager already gone simply gives
// false.
bool CZelAppsApp::RemoveFolderMgr(CDeviceFolderMgr* pMgr) {
  std::shared_ptr<CDeviceFolderMgr> removed;
  {
    std::lock_guard<std::recursive_mutex> hold(m_folderLock);
    for (auto it = m_arrFolderMgrs.begin(); it != m_arrFolderMgrs.end(); ++it) {
      if (it->get() != pMgr) continue;
      // Moving the reference out first keeps erase from destroying the manager under the lock.
      removed = std::move(*it);
      m_arrFolderMgrs.erase(it);
      break;
    }
  }
  // Deleted outside the list's lock: its queue may still call back into the list.
  return removed != nullptr;
}

void CZelAppsApp::DeleteAllFolderMgrs() {
  std::vector<std::shared_ptr<CDeviceFolderMgr>> all;
  {
    std::lock_guard<std::recursive_mutex> hold(m_folderLock);
    // Swapping empties the list at once; the managers lose this reference when the local goes out
    // of scope, after the lock has been left.
    all.swap(m_arrFolderMgrs);
  }
}

std::vector<std::shared_ptr<CDeviceFolderMgr>> CZelAppsApp::FolderMgrsNow() {
  std::lock_guard<std::recursive_mutex> hold(m_folderLock);
  return m_arrFolderMgrs;
}

void CZelAppsApp::ClearAllOrvApi() {
  for (const auto& mgr : FolderMgrsNow())
    if (CBtnCommandStateMgr* commands = CommandMgrOf(*mgr)) commands->ClearOrvApi();
}

void CZelAppsApp::TerminateAllFtp() {
  AppsTrace(u"CZelAppsApp::TerminateAllFtp");
  for (const auto& mgr : FolderMgrsNow()) {
    CBtnCommandStateMgr* commands = CommandMgrOf(*mgr);
    if (commands == nullptr) continue;
    // The pause comes before the queue's lock is taken, so the queue is not blocked by it. It
    // applies per manager: two that report an abort cost 1000 ms in all.
    if (commands->AbortAndCloseConnection()) Sleep(kAfterTransferAbortMs);
    cLock lock(commands->GetLock());
    lock.Lock();
    // The local shared pointer keeps the dialog alive through EndDialog and past ClearProgressDlg,
    // which drops the queue's reference.
    if (const std::shared_ptr<CFileTransferDlg> pDlg = commands->GetProgressDlg()) {
      pDlg->EndDialog(kTerminatedDialogResult);
      commands->ClearProgressDlg();
    }
  }
}

void CZelAppsApp::SetProgressStatus(const WString& strText, CBtnCommandStateMgr* pCommandMgr) {
  for (const auto& mgr : FolderMgrsNow()) {
    CBtnCommandStateMgr* commands = CommandMgrOf(*mgr);
    // Managers without an open connection are passed over even when pCommandMgr names theirs.
    if (commands == nullptr || mgr->GetFtpConnection() == 0) continue;
    if (pCommandMgr != nullptr && pCommandMgr != commands) continue;
    if (const std::shared_ptr<CFileTransferDlg> pDlg = commands->GetProgressDlg()) pDlg->SetStatus1(strText);
  }
}

bool CZelAppsApp::IsAnyFtpConnected() {
  std::lock_guard<std::recursive_mutex> hold(m_folderLock);
  for (const auto& mgr : m_arrFolderMgrs)
    if (mgr->GetFtpConnection() != 0) return true;
  return false;
}

CDeviceFolderMgr* ZELAPPS_FindFolderMgr(const BYTE* bdAddr) { return TheZelAppsApp().FindFolderMgr(bdAddr); }

CDeviceFolderMgr* ZELAPPS_AddFolderMgr(const BYTE* bdAddr, LPCWSTR szDeviceName, BOOL fNotify) {
  return TheZelAppsApp().AddFolderMgr(bdAddr, szDeviceName, fNotify);
}

BOOL ZELAPPS_RemoveFolderMgr(const BYTE* bdAddr) {
  CZelAppsApp& app = TheZelAppsApp();
  // The list lock is not held between the two calls. If another thread removes the manager in the
  // meantime, RemoveFolderMgr finds no match and the result is FALSE.
  CDeviceFolderMgr* mgr = app.FindFolderMgr(bdAddr);
  return mgr != nullptr && app.RemoveFolderMgr(mgr) ? TRUE : FALSE;
}

void ZELAPPS_ClearAllOrvApi() { TheZelAppsApp().ClearAllOrvApi(); }
void ZELAPPS_DeleteAllFolderMgrs() { TheZelAppsApp().DeleteAllFolderMgrs(); }
void ZELAPPS_TerminateAllFtp() { TheZelAppsApp().TerminateAllFtp(); }
void ZELAPPS_SetProgressStatus(const WString& strText, CBtnCommandStateMgr* pCommandMgr) {
  TheZelAppsApp().SetProgressStatus(strText, pCommandMgr);
}
BOOL ZELAPPS_IsAnyFtpConnected() { return TheZelAppsApp().IsAnyFtpConnected() ? TRUE : FALSE; }

}  // namespace orvapiM
