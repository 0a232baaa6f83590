// CFolderItem: construction, names, lookups and the walks over the subtree.
#include "ftp/folder_item.h"

#include <atomic>

#include "ftp/apps_bridge_link.h"
#include "ftp/command_state_mgr_link.h"
#include "ftp/device_folder_mgr.h"
#include "ftp/display_name.h"
#include "ftp/scoped_lock.h"
#include "ftp/size_text.h"
#include "platform/debug/debug_output.h"
#include "platform/shell/shell_notify.h"
#include "platform/text/case_fold.h"
#include "platform/text/format.h"

namespace {

// The public API names folders by this index, so it is unique for the life of the process.
std::atomic<UINT> g_nNextIndex{0};

}  // namespace

// fetch_add gives items built on different threads different indexes. A new item starts as an
// unlisted folder without parent, name or children.
CFolderItem::CFolderItem() : m_nIndex(g_nNextIndex.fetch_add(1)) {
  InitializeCriticalSection(&m_cs);
  FolderAppsTrace(u"CFolderItem::CFolderItem 0x%x indx %d", static_cast<UINT>(reinterpret_cast<UINT_PTR>(this)),
                  m_nIndex + 1);
}

CFolderItem::~CFolderItem() {
  // The children go outside this item's lock: no one reaches an item that is being deleted,
  // and a deep tree would otherwise hold one lock per level at once.
  std::vector<std::unique_ptr<CFolderItem>> children;
  {
    CScopedLock lock(&m_cs);
    children.swap(m_arrChildren);
  }
  children.clear();
  {
    CScopedLock lock(&m_cs);
    // The notification needs the id list, so it goes out before SetPidl frees it. By then the
    // children are gone and have sent their own. Nothing is sent without a bridge, with the device
    // down or while shell notices are suppressed.
    if (m_pidl != nullptr) {
      IFolderAppsBridge* pBridge = GetFolderAppsBridge();
      if (pBridge != nullptr && pBridge->IsDeviceUp() && !IsShellSuppressed())
        SHChangeNotify(SHCNE_RMDIR, SHCNF_IDLIST | SHCNF_FLUSH, m_pidl, nullptr);
      SetPidl(nullptr);
    }
    FolderAppsTrace(u"CFolderItem::~CFolderItem 0x%x indx %d", static_cast<UINT>(reinterpret_cast<UINT_PTR>(this)),
                    m_nIndex);
  }
  // Comes after the inner scope, which has released the lock by then.
  DeleteCriticalSection(&m_cs);
}

void CFolderItem::SetName(std::u16string_view name) {
  CScopedLock lock(&m_cs);
  size_t n = std::min(name.size(), FOLDER_ITEM_NAME_MAX);
  // A high surrogate just before the cut has lost its other half, so it is dropped too. If a pair
  // fills positions 254 and 255 of a 256-unit name, n goes from 255 to 254.
  if (n < name.size() && n > 0 && name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF) --n;
  name = name.substr(0, n);
  name.copy(m_szName, n);
  m_szName[n] = 0;
  WString display;
  // Works on the shortened name, so the display form matches what m_szName holds.
  const UINT nReplaced = DecodeXmlName(name, display);
  m_fHasXmlChars = nReplaced != 0 ? 1 : 0;
  if (nReplaced == 0) {
    name.copy(m_szDisplayName, n);
    m_szDisplayName[n] = 0;
    return;
  }
  OutputDebugStringW(zel::text::FormatW(u"File/folder has XML chars, name %s displayed as %s \n", m_szName,
                                        display.c_str())
                         .c_str());
  // Decoding never lengthens a name, so the display form fits.
  display.copy(m_szDisplayName, display.size());
  m_szDisplayName[display.size()] = 0;
}

LPCWSTR CFolderItem::GetName() {
  CScopedLock lock(&m_cs);
  return m_szName;
}

// Returns a copy, which a later SetName leaves alone; the pointer from GetDisplayNameW shows the
// new text instead.
WString CFolderItem::GetDisplayName() {
  CScopedLock lock(&m_cs);
  return m_szDisplayName;
}

LPCWSTR CFolderItem::GetDisplayNameW() {
  CScopedLock lock(&m_cs);
  return m_szDisplayName;
}

BOOL CFolderItem::HasXmlChars() {
  CScopedLock lock(&m_cs);
  return m_fHasXmlChars;
}

// Read without the lock here and in FindByIndex, so the index must not change once other threads
// can reach the item.
UINT CFolderItem::GetIndex() { return m_nIndex; }

BOOL CFolderItem::IsFolder() {
  CScopedLock lock(&m_cs);
  return m_fIsFolder;
}

CFolderItem::FolderItemState CFolderItem::GetState() {
  CScopedLock lock(&m_cs);
  return m_eState;
}

ULONGLONG CFolderItem::GetSize() {
  CScopedLock lock(&m_cs);
  return m_ullSize;
}

WString CFolderItem::GetModified() {
  CScopedLock lock(&m_cs);
  return m_szModified;
}

WString CFolderItem::GetCreated() {
  CScopedLock lock(&m_cs);
  return m_szCreated;
}

WString CFolderItem::GetAccessed() {
  CScopedLock lock(&m_cs);
  return m_szAccessed;
}

CFolderItem* CFolderItem::GetParent() {
  CScopedLock lock(&m_cs);
  return m_pParent;
}

size_t CFolderItem::GetChildCount() {
  CScopedLock lock(&m_cs);
  return m_arrChildren.size();
}

// The item keeps ownership: the pointer is good only until the child is deleted, for example by
// DeleteAllChildren.
CFolderItem* CFolderItem::GetChild(size_t nPos) {
  CScopedLock lock(&m_cs);
  return nPos < m_arrChildren.size() ? m_arrChildren[nPos].get() : nullptr;
}

BOOL CFolderItem::IsNoRecurse() {
  CScopedLock lock(&m_cs);
  return m_fNoRecurse;
}

void CFolderItem::SetNoRecurse(BOOL fNoRecurse) {
  CScopedLock lock(&m_cs);
  m_fNoRecurse = fNoRecurse ? 1 : 0;
}

// For a root with A and B, where A holds a1 and B holds b1, the order is A, B, a1, b1. The list is
// not cleared first, and the item itself is not added.
void CFolderItem::GetAllChildren(std::vector<CFolderItem*>& out) {
  CScopedLock lock(&m_cs);
  for (const auto& child : m_arrChildren) out.push_back(child.get());
  for (const auto& child : m_arrChildren) child->GetAllChildren(out);
}

void CFolderItem::DeleteAllChildren() {
  CScopedLock lock(&m_cs);
  m_arrChildren.clear();
  // Without this reset, an emptied folder would look like one that was listed and found empty.
  m_eState = eNotListed;
}

// The first match in child order wins, even if a later child matches the case exactly. *pnPos is
// left untouched when nothing matches.
CFolderItem* CFolderItem::FindChildByName(std::u16string_view name, size_t* pnPos) {
  CScopedLock lock(&m_cs);
  for (size_t i = 0; i < m_arrChildren.size(); ++i) {
    CFolderItem* child = m_arrChildren[i].get();
    CScopedLock childLock(&child->m_cs);
    // The display name is compared only when it differs from the raw one through decoded escapes.
    if (zel::text::EqualsNoCase(child->m_szName, name) ||
        (child->m_fHasXmlChars && zel::text::EqualsNoCase(child->m_szDisplayName, name))) {
      if (pnPos != nullptr) *pnPos = i;
      return child;
    }
  }
  return nullptr;
}

// Searches depth first, each child's subtree before the next child, and includes this item itself.
CFolderItem* CFolderItem::FindByIndex(UINT nIndex) {
  CScopedLock lock(&m_cs);
  if (m_nIndex == nIndex) return this;
  for (const auto& child : m_arrChildren) {
    if (child->m_nIndex == nIndex) return child.get();
    if (CFolderItem* found = child->FindByIndex(nIndex)) return found;
  }
  return nullptr;
}

// Null when the bridge, the manager for this address, its root or the index is missing; the caller
// can't tell which.
CFolderItem* CFolderItem::FindFolderItem(const BYTE* bdAddr, UINT nIndex) {
  IFolderAppsBridge* pBridge = GetFolderAppsBridge();
  CDeviceFolderMgr* pMgr = pBridge != nullptr ? pBridge->FindFolderMgr(bdAddr) : nullptr;
  CFolderItem* pRoot = pMgr != nullptr ? pMgr->GetRootItem() : nullptr;
  return pRoot != nullptr ? pRoot->FindByIndex(nIndex) : nullptr;
}

CDeviceFolderMgr* CFolderItem::GetDeviceFolderMgr() {
  CFolderItem* pRoot = this;
  // Each GetParent call releases its lock before the next one. An item without a parent is its own
  // root.
  for (CFolderItem* p = GetParent(); p != nullptr; p = p->GetParent()) pRoot = p;
  IFolderAppsBridge* pBridge = GetFolderAppsBridge();
  return pBridge != nullptr ? pBridge->FindFolderMgrOfRoot(pRoot) : nullptr;
}

// Climbing to the root takes each ancestor's lock on its own, never inside this item's lock,
// so that the parent-before-child order holds.
ICommandStateMgr* CFolderItem::GetFtpCommandMgr() {
  CDeviceFolderMgr* pMgr = GetDeviceFolderMgr();
  return pMgr != nullptr ? pMgr->GetFtpCommandMgr() : nullptr;
}

// No command manager also answers FALSE, so FALSE does not prove that a command is running.
BOOL CFolderItem::IsCommandMgrIdle() {
  ICommandStateMgr* pCommandMgr = GetFtpCommandMgr();
  return pCommandMgr != nullptr && pCommandMgr->IsFtpIdle() ? TRUE : FALSE;
}

UINT CFolderItem::GetDepth() {
  UINT nDepth = 0;
  for (CFolderItem* p = GetParent(); p != nullptr; p = p->GetParent()) ++nDepth;
  return nDepth;
}

// A root "Phone" with folder "Music" and file "a.mp3" gives "Phone\Music\a.mp3\": the last
// backslash is there for files too.
WString CFolderItem::GetFullPath() {
  WString path = GetDisplayName() + u"\\";
  for (CFolderItem* p = GetParent(); p != nullptr; p = p->GetParent()) path.insert(0, p->GetDisplayName() + u"\\");
  return path;
}

ULONGLONG CFolderItem::GetTotalSize(BOOL* pfNotAllListed) {
  CScopedLock lock(&m_cs);
  if (pfNotAllListed != nullptr) *pfNotAllListed = FALSE;
  // A file, or a folder with a size of its own, answers with that size and leaves the flag FALSE,
  // whatever its listing state.
  if (!m_fIsFolder || m_ullSize != 0) return m_ullSize;
  std::vector<CFolderItem*> all;
  GetAllChildren(all);
  // A folder holding files of 100 and 250 bytes and an unlisted, empty-sized subfolder gives 350
  // with the flag TRUE: the total is a lower limit until everything is listed.
  bool fNotAllListed = m_eState != eListedCached;
  ULONGLONG ullTotal = 0;
  for (CFolderItem* item : all) {
    CScopedLock itemLock(&item->m_cs);
    if (item->m_fIsFolder && item->m_eState != eListedCached) fNotAllListed = true;
    ullTotal += item->m_ullSize;
  }
  if (pfNotAllListed != nullptr) *pfNotAllListed = fNotAllListed ? TRUE : FALSE;
  return ullTotal;
}

// The item itself is not counted, but its own listing state affects the answer. A file without
// children gives 0 and 0 with TRUE.
BOOL CFolderItem::CountDescendants(UINT* pnFiles, UINT* pnFolders) {
  CScopedLock lock(&m_cs);
  std::vector<CFolderItem*> all;
  GetAllChildren(all);
  bool fAllCached = !m_fIsFolder || m_eState == eListedCached;
  UINT nFiles = 0;
  UINT nFolders = 0;
  for (CFolderItem* item : all) {
    CScopedLock itemLock(&item->m_cs);
    if (!item->m_fIsFolder) {
      ++nFiles;
      continue;
    }
    ++nFolders;
    if (item->m_eState != eListedCached) fAllCached = false;
  }
  if (pnFiles != nullptr) *pnFiles = nFiles;
  if (pnFolders != nullptr) *pnFolders = nFolders;
  return fAllCached ? TRUE : FALSE;
}

WString& CFolderItem::GetSizeText(WString& strOut, BOOL fInKB) {
  // Passing null drops the flag, so the text doesn't show that a total may be incomplete.
  strOut = FormatSizeText(GetTotalSize(nullptr), fInKB);
  return strOut;
}
