// CFolderItem: one node of a remote device's folder tree, a folder or a file as far as the
// device's folder listings have shown it. Nodes own their children; every operation holds
// the node's recursive lock (parent before child).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "ftp/listing_parser.h"
#include "platform/base/win_types.h"
#include "platform/kernel/sync.h"
#include "platform/shell/shell_types.h"

class CDeviceFolderMgr;
class CListingMergeIndex;
class ICommandStateMgr;

inline constexpr size_t FOLDER_ITEM_NAME_CCH = 259;  // names keep at most 255 characters
inline constexpr size_t FOLDER_ITEM_NAME_MAX = 255;
// Depth of the deepest item that may be listed (the root is at depth 0), so that no device can
// grow the tree without end; every walk over the tree stays this shallow.
inline constexpr UINT FOLDER_TREE_MAX_DEPTH = 64;

class CFolderItem {
 public:
  enum FolderItemState : DWORD {
    eNotListed = 0,
    eListedNotCached = 1,
    eListedCached = 2,
  };

  CFolderItem();
  virtual ~CFolderItem();
  CFolderItem(const CFolderItem&) = delete;
  CFolderItem& operator=(const CFolderItem&) = delete;

  // Keeps the first 255 characters (never half a surrogate pair) and computes the display name.
  void SetName(std::u16string_view name);
  LPCWSTR GetName();
  WString GetDisplayName();
  LPCWSTR GetDisplayNameW();  // valid while the item lives
  BOOL HasXmlChars();

  UINT GetIndex();
  BOOL IsFolder();
  FolderItemState GetState();
  ULONGLONG GetSize();
  WString GetModified();
  WString GetCreated();
  WString GetAccessed();
  CFolderItem* GetParent();
  size_t GetChildCount();
  CFolderItem* GetChild(size_t nPos);  // NULL past the end
  BOOL IsNoRecurse();
  void SetNoRecurse(BOOL fNoRecurse);

  // Appends all children, then applies the same rule to each child in order.
  void GetAllChildren(std::vector<CFolderItem*>& out);
  void DeleteAllChildren();  // and the state becomes eNotListed
  // Removes and deletes one child (after the device deleted it); FALSE when it is none of them.
  BOOL DeleteChild(CFolderItem* pChild);
  // What a send or a new folder made on the device: the child of that name (an item of the
  // other kind is replaced), or a new one at the end, with the listing state of SetListedState,
  // the size, and obexTime as its created, modified and accessed times. NULL for a name that
  // could not be one path component (IsSafeRemoteName).
  CFolderItem* RecordChild(std::u16string_view name, BOOL fFolder, ULONGLONG ullSize, std::u16string_view obexTime);
  // The first child whose raw name, or (for a name that had XML escapes) display name, equals
  // name ignoring case; its position goes to *pnPos when asked.
  CFolderItem* FindChildByName(std::u16string_view name, size_t* pnPos = nullptr);
  CFolderItem* FindByIndex(UINT nIndex);
  static CFolderItem* FindFolderItem(const BYTE* bdAddr, UINT nIndex);
  CDeviceFolderMgr* GetDeviceFolderMgr();
  ICommandStateMgr* GetFtpCommandMgr();
  BOOL IsCommandMgrIdle();

  // Display names from the root down, each followed by "\".
  WString GetFullPath();
  ULONGLONG GetTotalSize(BOOL* pfNotAllListed);
  // TRUE when this item (a folder) and every folder below it are eListedCached.
  BOOL CountDescendants(UINT* pnFiles, UINT* pnFolders);
  WString& GetSizeText(WString& strOut, BOOL fInKB);

  // eListedNotCached when HKCU "Software\Veltrix\BTConfig\General" "CacheFTPFolders" is the
  // DWORD 0, else eListedCached.
  void SetListedState();
  void SetState(FolderItemState eState);
  // Replaces the children by the entries of a folder-listing document: a listed name keeps its
  // item (index, state, subtree), a name no longer listed is deleted with its subtree. Entries
  // whose names could not be a single path component are left out. A document the reader
  // refuses (its code is returned), or an item deeper than FOLDER_TREE_MAX_DEPTH
  // (ERROR_FILENAME_EXCED_RANGE), changes nothing.
  DWORD ParseFolderListing(LPCWSTR pszText, size_t cchText);

  // The shell item-id list; the item owns it and frees it with the shell allocator.
  void SetPidl(LPITEMIDLIST pidl);
  LPCITEMIDLIST GetPidl();
  void NotifyShellCreated(BOOL fNotify);
  void NotifyShellChanged();

 private:
  UINT GetDepth();
  void MergeListingEntry(const FolderListingEntry& entry, CFolderItem& holder, CListingMergeIndex& index);
  static BOOL IsShellSuppressed();

  CRITICAL_SECTION m_cs;
  BYTE m_fIsFolder = 1;
  CFolderItem* m_pParent = nullptr;
  std::vector<std::unique_ptr<CFolderItem>> m_arrChildren;
  FolderItemState m_eState = eNotListed;
  WCHAR m_szModified[OBEX_TIME_CCH] = {};
  WCHAR m_szCreated[OBEX_TIME_CCH] = {};
  WCHAR m_szAccessed[OBEX_TIME_CCH] = {};
  ULONGLONG m_ullSize = 0;
  LPITEMIDLIST m_pidl = nullptr;
  BYTE m_fNoRecurse = 0;
  WCHAR m_szName[FOLDER_ITEM_NAME_CCH] = {};
  WCHAR m_szDisplayName[FOLDER_ITEM_NAME_MAX + 1] = {};
  BYTE m_fHasXmlChars = 0;
  UINT m_nIndex;
};
