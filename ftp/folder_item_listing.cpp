// CFolderItem: the listed state and the merge of a folder-listing document into the children.
#include "ftp/folder_item.h"

#include "ftp/apps_bridge_link.h"
#include "ftp/display_name.h"
#include "ftp/listing_merge_index.h"
#include "ftp/remote_name.h"
#include "ftp/scoped_lock.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry.h"

namespace {

constexpr WCHAR kGeneralKey[] = u"Software\\Veltrix\\BTConfig\\General";
constexpr WCHAR kCacheFoldersValue[] = u"CacheFTPFolders";

bool CachingTurnedOff() {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kGeneralKey, 0, KEY_READ | KEY_WRITE, &hKey) != ERROR_SUCCESS) return false;
  DWORD dwType = 0;
  DWORD dwValue = 1;
  DWORD cbValue = sizeof dwValue;
  const LSTATUS status =
      RegQueryValueExW(hKey, kCacheFoldersValue, nullptr, &dwType, reinterpret_cast<LPBYTE>(&dwValue), &cbValue);
  RegCloseKey(hKey);
  return status == ERROR_SUCCESS && dwType == REG_DWORD && cbValue == sizeof dwValue && dwValue == 0;
}

}  // namespace

void CFolderItem::SetListedState() {
  const FolderItemState eState = CachingTurnedOff() ? eListedNotCached : eListedCached;
  CScopedLock lock(&m_cs);
  m_eState = eState;
}

void CFolderItem::SetState(FolderItemState eState) {
  CScopedLock lock(&m_cs);
  m_eState = eState;
}

DWORD CFolderItem::ParseFolderListing(LPCWSTR pszText, size_t cchText) {
  // Measured before this item's lock is taken: the ancestors' locks come before it.
  const UINT nDepth = GetDepth();
  CScopedLock lock(&m_cs);
  if (nDepth >= FOLDER_TREE_MAX_DEPTH) {
    FolderAppsTrace(u"CFolderItem::ParseFolderListing indx %d too deep", m_nIndex);
    return ERROR_FILENAME_EXCED_RANGE;
  }
  // The whole document is read before the tree changes, so that a bad one loses nothing.
  std::vector<FolderListingEntry> entries;
  const DWORD dwError = ReadFolderListing(pszText, cchText, entries);
  if (dwError != ERROR_SUCCESS) {
    FolderAppsTrace(u"CFolderItem::ParseFolderListing indx %d refused, error %d", m_nIndex, dwError);
    return dwError;
  }
  SetListedState();
  CFolderItem holder;
  holder.m_arrChildren.swap(m_arrChildren);
  std::vector<CFolderItem*> old;
  for (const auto& child : holder.m_arrChildren) old.push_back(child.get());
  CListingMergeIndex index(old);
  for (const FolderListingEntry& entry : entries) MergeListingEntry(entry, holder, index);
  // Claimed items left empty slots behind; the holder deletes the rest with their subtrees.
  return ERROR_SUCCESS;
}

void CFolderItem::MergeListingEntry(const FolderListingEntry& entry, CFolderItem& holder, CListingMergeIndex& index) {
  if (entry.szName[0] == 0) return;  // the parent-folder element
  WString display;
  DecodeXmlName(entry.szName, display);
  if (!IsSafeRemoteName(display)) {
    FolderAppsTrace(u"CFolderItem::MergeListingEntry left out %s", entry.szName);
    return;
  }
  std::unique_ptr<CFolderItem> child;
  const size_t nPos = index.Find(entry.szName);
  // An old item of the other kind is not reused: a file must not keep a folder's subtree.
  const bool fNew = nPos == CListingMergeIndex::npos ||
                    (holder.m_arrChildren[nPos]->IsFolder() != 0) != (entry.fIsFolder != 0);
  if (fNew) {
    child = std::make_unique<CFolderItem>();
  } else {
    index.Claim(nPos);
    child = std::move(holder.m_arrChildren[nPos]);
  }
  CFolderItem* pChild = child.get();
  {
    CScopedLock childLock(&pChild->m_cs);
    m_arrChildren.push_back(std::move(child));
    pChild->m_fIsFolder = entry.fIsFolder != 0 ? 1 : 0;
    pChild->m_pParent = this;
    pChild->SetName(entry.szName);
    std::copy(std::begin(entry.szModified), std::end(entry.szModified), pChild->m_szModified);
    std::copy(std::begin(entry.szCreated), std::end(entry.szCreated), pChild->m_szCreated);
    std::copy(std::begin(entry.szAccessed), std::end(entry.szAccessed), pChild->m_szAccessed);
    pChild->m_ullSize = entry.ullSize;
  }
  if (fNew && pChild->m_fIsFolder) pChild->NotifyShellCreated(TRUE);
}
