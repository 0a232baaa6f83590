// PIM settings read by the PIM layer.
#include "pim/pim_settings_access.h"

#include <cstring>

#include "config/pim_settings.h"
#include "config/settings_iterators.h"
#include "platform/registry/registry.h"
#include "platform/text/wide_string.h"

namespace {

// The installed PIM's folder name, remembered name and path for a store.
struct StoreFolder {
  WCHAR* name;
  // osif_GetCfgFolder overwrites this with name once a change has been reported.
  WCHAR* oldName;
  WCHAR* path;
};

// The pointers lead into pim's own members, so the result must not outlive pim, and a write
// through oldName is what pim.Save() later stores.
StoreFolder FolderOf(CBTInstalledPimCfg& pim, int store_id) {
  switch (store_id) {
    case OSIF_STORE_PHONEBOOK:
      return {pim.m_szContactFolderName, pim.m_szOldContactFolderName, pim.m_szContactFolderPath};
    case OSIF_STORE_CALENDAR:
      return {pim.m_szCalendarFolderName, pim.m_szOldCalendarFolderName, pim.m_szCalendarFolderPath};
    case OSIF_STORE_NOTES:
      return {pim.m_szNotesFolderName, pim.m_szOldNotesFolderName, pim.m_szNotesFolderPath};
    default:
      return {pim.m_szEmailFolderName, pim.m_szOldEmailFolderName, pim.m_szEmailFolderPath};
  }
}

// Gives the PIM number to look for among the installed PIMs. The default branch stands for the
// inbox, because the caller has already refused stores above 3.
DWORD ChosenPim(const CBTPimCfg& settings, int store_id) {
  switch (store_id) {
    case OSIF_STORE_PHONEBOOK: return settings.m_dwBusinessCards;
    case OSIF_STORE_CALENDAR: return settings.m_dwCalendarItems;
    case OSIF_STORE_NOTES: return settings.m_dwNotes;
    default: return settings.m_dwEmailMessages;
  }
}

}  // namespace

int osif_GetCfgFolder(int store_id, LPWSTR pszFolder, size_t nSize, bool* pbChanged) {
  // Emptied before the checks, so results 17 and 1 leave an empty path instead of old buffer
  // contents.
  if (pszFolder != nullptr && nSize > 0) pszFolder[0] = 0;
  if (store_id < OSIF_STORE_PHONEBOOK || store_id > OSIF_STORE_MSG_INBOX) return OSIF_ERROR_INVALID_STORE;
  CBTPimCfg settings;
  settings.Read();
  const DWORD chosen = ChosenPim(settings, store_id);

  CBTInstalledPimCfgIterator installed;
  WCHAR keyName[CFG_KEY_CHARS] = {};
  while (installed.GetNext(keyName)) {
    CBTInstalledPimCfg pim(keyName);
    // An entry that cannot be read is passed over like one with another number; the first match
    // ends the search.
    if (pim.Read() != ERROR_SUCCESS || pim.m_dwPimNumber != chosen) continue;
    const StoreFolder folder = FolderOf(pim, store_id);
    if (pszFolder != nullptr && nSize > 0) {
      // One place is kept for the terminator: with nSize 260 at most 259 characters are copied and
      // a longer path is cut.
      const size_t length = zel::text::BoundedLength(folder.path, nSize - 1);
      std::memcpy(pszFolder, folder.path, length * sizeof(WCHAR));
      pszFolder[length] = 0;
    }
    // The remembered name is updated only for a caller that asks. A call without pbChanged leaves
    // the change to be reported to a later one.
    if (pbChanged != nullptr) {
      *pbChanged = std::u16string_view(folder.name) != std::u16string_view(folder.oldName);
      if (*pbChanged) {
        std::memcpy(folder.oldName, folder.name, PIM_FOLDER_NAME_CHARS * sizeof(WCHAR));
        // Without saving, the next call would read the old remembered name again and report the
        // same change.
        pim.Save();
      }
    }
    return OSIF_SUCCESS;
  }
  return OSIF_ERROR_FAILURE;
}

void GetAttachmentFlags(bool* bSendAttach, bool* bReceiveAttach) {
  CBTPimCfg settings;
  settings.Read();
  // Exactly 1 switches sending on; a value such as 2 counts as off.
  if (bSendAttach != nullptr) *bSendAttach = settings.m_dwSendEmailAttachments == 1;
  if (bReceiveAttach != nullptr) *bReceiveAttach = settings.m_dwReceiveEmailAttachments == 1;
}

bool IsPimPresent(LPCWSTR szRegKey) {
  if (szRegKey == nullptr) return false;
  HKEY hKey = nullptr;
  // A key that exists but cannot be opened for reading also counts as absent.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, szRegKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  RegCloseKey(hKey);
  return true;
}
