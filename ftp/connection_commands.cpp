// CBtnFtpClose, CBtnChangeFolder, CBtnFolderListing and the browse and abort commands: each
// issues one request on the manager's SDK object; its response raises the command's event.
#include "ftp/connection_commands.h"

#include "core/lock.h"
#include "ftp/command_state_mgr.h"
#include "ftp/device_folder_mgr.h"
#include "ftp/folder_item.h"
#include "ftp/ftp_apps_link.h"

namespace {
// An item without a parent is returned as it is, and NULL gives NULL.
CFolderItem* RootOf(CFolderItem* pItem) {
  while (pItem && pItem->GetParent()) pItem = pItem->GetParent();
  return pItem;
}

// The child of pFolder on the way down to pTarget, or NULL when pTarget is not below it.
CFolderItem* ChildTowards(CFolderItem* pFolder, CFolderItem* pTarget) {
  // With pFolder = A and pTarget = A/B/C, p is first C, whose parent is B, then B, whose parent is
  // A, so B is returned. When pTarget is pFolder itself the walk goes only upwards and ends in
  // NULL.
  for (CFolderItem* p = pTarget; p; p = p->GetParent())
    if (p->GetParent() == pFolder) return p;
  return nullptr;
}

// The job goes on only through the event; a failed registration or request raises it.
bool FailRequest(CBtnCommandStateMgr* pMgr, OrvRc rc, void (*pfnOnEvent)(CBtnCommandStateMgr*, UINT)) {
  if (pMgr->ShowError(rc)) pfnOnEvent(pMgr, FTP_EVENT_FAILED);
  return false;
}
}  // namespace

// ---- Close ----------------------------------------------------------------------------------

bool CBtnFtpClose::Execute() {
  CBtnCommandStateMgr* pMgr = m_pMgr;
  pMgr->SetQuietFolderErrors(false);
  if (IFtpAppsBridge* pBridge = GetFtpAppsBridge()) pBridge->CallCloseHook();
  const DWORD hConnection = pMgr->GetFtpConnection();
  if (hConnection != 0) {
    COrvAPI* pApi = pMgr->GetOrvApi();
    const OrvRc rcSet = pApi->SetOnFtpCloseResponseCallback(&CBtnCommandStateMgr::OnCloseResponse, pMgr);
    if (rcSet != ORV_SUCCESS && !m_fQuiet && !pMgr->ShowError(rcSet)) return false;
    // A close the server refused will never be answered: the job ends here instead of waiting.
    if (rcSet == ORV_SUCCESS && pApi->FtpCloseConnection(hConnection) == ORV_SUCCESS) return true;
  }
  pMgr->ResetConnection();
  return pMgr->ExecuteNext();
}

// ---- Change folder --------------------------------------------------------------------------

bool CBtnChangeFolder::Execute() {
  CBtnCommandStateMgr* pMgr = m_pMgr;
  CFolderItem* pCurrent = pMgr->GetCurrentFolder();
  if (!pCurrent) return false;
  const DWORD hConnection = pMgr->GetFtpConnection();
  if (hConnection == 0) {
    pMgr->CloseOnError(true, false);
    return false;
  }
  CFolderItem* pTarget = m_pTarget;
  // Going up from the root stays at the root, which the next test treats as already arrived.
  if (!pTarget && m_fUp) pTarget = pCurrent->GetParent() ? pCurrent->GetParent() : pCurrent;
  if (!pTarget || pTarget == pCurrent) {
    pMgr->SetStepFolder(pCurrent);
    // No request is needed, so the response handler is called directly. The step folder must be
    // set first because the handler reads it, and the queue then moves on just as after a real
    // answer.
    OnChangeFolderResponse(pMgr, hConnection, ORV_SUCCESS, FTP_FOLDER_CHILD, u"");
    return true;  // this command may be gone already
  }
  CFolderItem* pChild = ChildTowards(pCurrent, pTarget);
  // One command makes one move. With /A/B current, target /A/B/C/D steps into C by name, target /A
  // goes to the parent, and target /X/Y goes to the root first. The response handler queues the
  // rest of the way.
  CFolderItem* pStep = pChild ? pChild : pTarget == pCurrent->GetParent() ? pTarget : RootOf(pCurrent);
  pMgr->SetStepFolder(pStep);
  COrvAPI* pApi = pMgr->GetOrvApi();
  OrvRc rc = pApi->SetOnFtpChangeFolderCallback(&OnChangeFolderResponse, pMgr);
  if (rc == ORV_SUCCESS) rc = pApi->SetOnFtpAbortResponseCallback(&CBtnCommandStateMgr::OnAbortResponse, pMgr);
  if (rc != ORV_SUCCESS) return FailRequest(pMgr, rc, &OnEvent);
  // The device knows the name it listed, not its XML-escaped form.
  rc = pChild ? pApi->FtpChangeFolder(hConnection, pChild->GetDisplayName().c_str())
       : pStep == pTarget ? pApi->FtpParent(hConnection)
                          : pApi->FtpRoot(hConnection);
  return rc == ORV_SUCCESS || FailRequest(pMgr, rc, &OnEvent);
}

void CBtnChangeFolder::OnEvent(CBtnCommandStateMgr* pMgr, UINT nEvent) {
  // Only a completed change runs the next command. The other known events close the job, except
  // for a folder that could not be entered during a listing.
  switch (nEvent) {
    case FTP_EVENT_FOLDER_CHANGED: pMgr->ExecuteNext(); break;
    case FTP_EVENT_FAILED: pMgr->CloseOnError(false, false); break;
    case FTP_EVENT_FOLDER_REFUSED: pMgr->CloseOnError(false, true); break;
    case FTP_EVENT_FOLDER_NOT_ENTERED:
      // While listing, one missing folder costs only its own listing and the job goes on. In other
      // states the later commands depend on being in that folder, so the job is closed.
      if (pMgr->GetCurrentAppState() == CBtnCommandStateMgr::eFolderListing) pMgr->SkipNextListing();
      else pMgr->CloseOnError(false, false);
      break;
    default: break;
  }
}

void CBtnChangeFolder::OnChangeFolderResponse(void* pUserData, DWORD hConnection, DWORD result, FtpFolder, LPCWSTR) {
  auto* pMgr = static_cast<CBtnCommandStateMgr*>(pUserData);
  cLock lock(pMgr->GetLock());
  lock.Lock();
  if (hConnection != pMgr->GetFtpConnection()) return;
  CFolderItem* pFolder = pMgr->GetStepFolder();
  if (!pFolder) return;
  if (result == ORV_SUCCESS) {
    pFolder->SetNoRecurse(FALSE);
    pMgr->SetCurrentFolder(pFolder);
    auto* pHead = dynamic_cast<CBtnChangeFolder*>(pMgr->GetCurrentCommand());
    if (!pHead) return;
    if (pHead->GetTarget() && pHead->GetTarget() != pFolder)
      pMgr->AddCommand(new CBtnChangeFolder(pHead->GetTarget(), false), pHead, true);
    OnEvent(pMgr, FTP_EVENT_FOLDER_CHANGED);
    return;
  }
  if ((result != ORV_ERROR_FTP_NOT_FOUND || !pMgr->IsQuietFolderErrors()) && !pMgr->ShowError(result)) return;
  if (result == ORV_ERROR_FTP_FORBIDDEN) {
    OnEvent(pMgr, FTP_EVENT_FOLDER_REFUSED);
  } else if (result == ORV_ERROR_FTP_NOT_FOUND) {
    CFolderItem* pCurrent = pMgr->GetCurrentFolder();
    CBtnBrowseFolder::Browse(pCurrent ? pCurrent : pMgr->GetOwner()->GetRootItem());
    pFolder->SetNoRecurse(TRUE);
    pFolder->DeleteAllChildren();
    pFolder->SetState(CFolderItem::eListedNotCached);
    OnEvent(pMgr, FTP_EVENT_FOLDER_NOT_ENTERED);
  } else {
    OnEvent(pMgr, FTP_EVENT_FAILED);
  }
}

// ---- Listing --------------------------------------------------------------------------------

bool CBtnFolderListing::Execute() {
  CBtnCommandStateMgr* pMgr = m_pMgr;
  const DWORD hConnection = pMgr->GetFtpConnection();
  if (hConnection == 0) {
    pMgr->CloseOnError(true, false);
    return false;
  }
  COrvAPI* pApi = pMgr->GetOrvApi();
  OrvRc rc = pApi->SetOnFtpFolderListingCallback(&OnListingResponse, pMgr);
  if (rc == ORV_SUCCESS) rc = pApi->SetOnFtpAbortResponseCallback(&CBtnCommandStateMgr::OnAbortResponse, pMgr);
  // The request carries no path: the device lists its current folder, and the response is stored
  // in the manager's current folder. A change to the wanted folder must therefore have run before
  // this command.
  if (rc == ORV_SUCCESS) rc = pApi->FtpFolderListing(hConnection);
  return rc == ORV_SUCCESS || FailRequest(pMgr, rc, &OnEvent);
}

void CBtnFolderListing::OnEvent(CBtnCommandStateMgr* pMgr, UINT nEvent) {
  if (nEvent == FTP_EVENT_LISTING_DONE) pMgr->ExecuteNext();
  else if (nEvent == FTP_EVENT_FAILED) pMgr->CloseOnError(false, false);
}

void CBtnFolderListing::OnListingResponse(void* pUserData, DWORD hConnection, LPCWSTR pszListing, DWORD cchListing,
                                          DWORD result) {
  auto* pMgr = static_cast<CBtnCommandStateMgr*>(pUserData);
  cLock lock(pMgr->GetLock());
  lock.Lock();
  if (hConnection != pMgr->GetFtpConnection()) return;
  CFolderItem* pFolder = pMgr->GetCurrentFolder();
  auto* pHead = dynamic_cast<CBtnFolderListing*>(pMgr->GetCurrentCommand());
  if (result == ORV_SUCCESS && !pHead) return;
  // A document the reader refuses fails the listing like a failed request, with its code.
  if (result == ORV_SUCCESS && pFolder) result = pFolder->ParseFolderListing(pszListing, cchListing);
  if (result != ORV_SUCCESS) {
    if (!pMgr->ShowError(result)) return;  // pFolder may be gone with the job
    if (pFolder) {
      CBtnBrowseFolder::Browse(pFolder->GetParent() ? pFolder->GetParent() : RootOf(pFolder));
      pFolder->DeleteAllChildren();
      pFolder->SetState(CFolderItem::eListedNotCached);
    }
    OnEvent(pMgr, FTP_EVENT_FAILED);
    return;
  }
  if (pFolder && pHead->GetDepth() != eThisFolder) {
    for (size_t i = 0; CFolderItem* pChild = pFolder->GetChild(i); ++i) {
      if (!pChild->IsFolder()) {
        pMgr->AddToJobTotal(pChild->GetSize());
        continue;
      }
      if ((pHead->GetDepth() == eRecursiveListed && pChild->GetState() == CFolderItem::eNotListed) ||
          pChild->IsNoRecurse())
        continue;
      auto* pInto = new CBtnChangeFolder(pChild, false);
      pMgr->AddCommand(pInto, pHead, true);
      auto* pList = new CBtnFolderListing(pChild, pHead->GetDepth());
      pMgr->AddCommand(pList, pInto, true);
      pMgr->AddCommand(new CBtnChangeFolder(pFolder, false), pList, true);
    }
  }
  OnEvent(pMgr, FTP_EVENT_LISTING_DONE);
}

// ---- Browse and abort -----------------------------------------------------------------------

void CBtnBrowseFolder::Browse(CFolderItem* pTarget) {
  IFtpAppsBridge* pBridge = GetFtpAppsBridge();
  // Without a bridge, a target or a pidl this does nothing and reports no error.
  if (pBridge && pTarget && pTarget->GetPidl()) pBridge->CallBrowseHook(pTarget->GetPidl());
}

bool CBtnBrowseFolder::Execute() {
  // If no child has that name, the target stays NULL, Browse does nothing and the job still goes
  // on.
  if (!m_pTarget && m_pParent) m_pTarget = m_pParent->FindChildByName(m_strName);
  Browse(m_pTarget);
  return m_pMgr->ExecuteNext();
}

bool CBtnAbortFtpCmd::Execute() {
  CBtnCommandStateMgr* pMgr = m_pMgr;
  const DWORD hConnection = pMgr ? pMgr->GetFtpConnection() : 0;
  if (hConnection == 0) return false;
  COrvAPI* pApi = pMgr->GetOrvApi();
  OrvRc rc = pApi->SetOnFtpAbortResponseCallback(&CBtnCommandStateMgr::OnAbortResponse, pMgr);
  // A failure is shown and the abort goes on, unless the job ended while the box was open.
  if (rc != ORV_SUCCESS && !pMgr->ShowError(rc)) return true;
  rc = pApi->FtpAbort(hConnection);
  if (rc != ORV_SUCCESS && !pMgr->ShowError(rc)) return true;
  pMgr->StartAbortWatchdog();
  return true;
}
