// ZELConfig's PIM settings members: accepted object types, the PIM per type, the sync
// session and PIM sync settings, and the PIM display names. The settings objects exist from
// Initialize to Uninitialize; outside that the members answer 0 and change nothing.
#include <algorithm>

#include "api/pim_text.h"
#include "api/zel_config_state.h"
#include "config/settings_iterators.h"
#include "core/trace.h"
#include "platform/base/win_error.h"
#include "platform/text/wide_string.h"

namespace orvapiM {
namespace {

constexpr DWORD kPimWithFolderChoice = 3;

// A registry result as the member's result: a missing entry leaves the values as they were.
ZEL_CONFIG_RETCODE Settle(ZELConfig& config, DWORD error) {
  if (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND) return config.m_dwLastError;
  config.m_dwExtendedError = error;
  config.m_dwLastError = HEADSET_CONFIG_ERRORREADINGCONFIG;
  return config.m_dwLastError;
}

// The first failure of the calls, in order.
DWORD FirstFailure(std::initializer_list<DWORD> results) {
  for (DWORD r : results)
    if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) return r;
  return ERROR_SUCCESS;
}

// Copies text into a fixed value of `chars` characters, cut to chars - 1.
void CopyCut(WCHAR* out, size_t chars, const std::u16string& text) {
  const size_t n = std::min(text.size(), chars - 1);
  std::copy_n(text.data(), n, out);
  out[n] = u'\0';
}

// The folder entry at the first position whose id is the one that may choose its folder,
// walking the three lists in step as far as the shortest goes.
bool FolderOfChoosablePim(const std::vector<std::uint32_t>& ids, const std::vector<std::u16string>& folders,
                          const std::vector<std::u16string>& paths, std::u16string* folder, std::u16string* path) {
  const size_t n = std::min({ids.size(), folders.size(), paths.size()});
  for (size_t i = 0; i < n; ++i) {
    if (ids[i] != kPimWithFolderChoice) continue;
    *folder = folders[i];
    *path = paths[i];
    return true;
  }
  return false;
}

}  // namespace

#define ZEL_SETTING_GET(Member, object, field)                     \
  std::uint32_t ZELConfig::Member() const {                        \
    return m_state->object != nullptr ? m_state->object->field : 0; \
  }
#define ZEL_SETTING_SET(Member, object, field)                     \
  void ZELConfig::Member(std::uint32_t value) {                    \
    if (m_state->object != nullptr) m_state->object->field = value; \
  }

ZEL_SETTING_GET(GetAcceptBizCards, m_pSyncAppCfg, m_dwSyncBusinessCards)
ZEL_SETTING_GET(GetAcceptCalendarItems, m_pSyncAppCfg, m_dwSyncCalendarItems)
ZEL_SETTING_GET(GetAcceptEmailMessages, m_pSyncAppCfg, m_dwSyncEmailMessages)
ZEL_SETTING_GET(GetAcceptNotes, m_pSyncAppCfg, m_dwSyncNotes)
ZEL_SETTING_SET(SetAcceptBizCards, m_pSyncAppCfg, m_dwSyncBusinessCards)
ZEL_SETTING_SET(SetAcceptCalendarItems, m_pSyncAppCfg, m_dwSyncCalendarItems)
ZEL_SETTING_SET(SetAcceptEmailMessages, m_pSyncAppCfg, m_dwSyncEmailMessages)
ZEL_SETTING_SET(SetAcceptNotes, m_pSyncAppCfg, m_dwSyncNotes)
ZEL_SETTING_GET(GetBizCardPim, m_pPimCfg, m_dwBusinessCards)
ZEL_SETTING_GET(GetCalendarPim, m_pPimCfg, m_dwCalendarItems)
ZEL_SETTING_GET(GetEmailMessagesPim, m_pPimCfg, m_dwEmailMessages)
ZEL_SETTING_GET(GetNotesPim, m_pPimCfg, m_dwNotes)
ZEL_SETTING_SET(SetBizCardPim, m_pPimCfg, m_dwBusinessCards)
ZEL_SETTING_SET(SetCalendarPim, m_pPimCfg, m_dwCalendarItems)
ZEL_SETTING_SET(SetEmailMessagesPim, m_pPimCfg, m_dwEmailMessages)
ZEL_SETTING_SET(SetNotesPim, m_pPimCfg, m_dwNotes)

#undef ZEL_SETTING_GET
#undef ZEL_SETTING_SET

ZEL_CONFIG_RETCODE ZELConfig::ReadSyncSessionSettings() {
  ZelTrace("+ZELConfig::ReadSyncSessionSettings");
  ZELConfigState& s = *m_state;
  ZEL_CONFIG_RETCODE result = CONFIG_SUCCESS;
  if (s.m_pSyncAppCfg != nullptr) result = Settle(*this, s.m_pSyncAppCfg->Read());
  ZelTrace("-ZELConfig::ReadSyncSessionSettings");
  return result;
}

ZEL_CONFIG_RETCODE ZELConfig::SaveOppServiceSettings() {
  ZELConfigState& s = *m_state;
  if (s.m_pSyncAppCfg == nullptr || s.m_pOppServiceCfg == nullptr) return CONFIG_SUCCESS;
  CBTOPPServiceCfg& opp = *s.m_pOppServiceCfg;
  const CBTSYNCAppCfg& sync = *s.m_pSyncAppCfg;
  opp.m_dwAcceptBusinessCards = sync.m_dwSyncBusinessCards;
  opp.m_dwAcceptCalendarItems = sync.m_dwSyncCalendarItems;
  opp.m_dwAcceptEmailMessages = sync.m_dwSyncEmailMessages;
  opp.m_dwAcceptNotes = sync.m_dwSyncNotes;
  return Settle(*this, opp.Save());
}

ZEL_CONFIG_RETCODE ZELConfig::WriteSyncSessionSettings() {
  ZelTrace("+ZELConfig::WriteSyncSessionSettings");
  ZELConfigState& s = *m_state;
  ZEL_CONFIG_RETCODE result = CONFIG_SUCCESS;
  if (s.m_pSyncAppCfg != nullptr) {
    Settle(*this, s.m_pSyncAppCfg->Save());
    result = SaveOppServiceSettings();
  }
  ZelTrace("-ZELConfig::WriteSyncSessionSettings");
  return result;
}

ZEL_CONFIG_RETCODE ZELConfig::ReadPIMSyncSettings() {
  ZelTrace("+ZELConfig::ReadPIMSyncSettings");
  ZELConfigState& s = *m_state;
  if (s.m_pOppServiceCfg == nullptr || s.m_pSyncServiceCfg == nullptr || s.m_pSyncAppCfg == nullptr ||
      s.m_pPimCfg == nullptr || s.m_pDevCfg == nullptr) {
    ZelTrace("-ZELConfig::ReadPIMSyncSettings");
    return CONFIG_SUCCESS;
  }
  Settle(*this, FirstFailure({s.m_pOppServiceCfg->Read(), s.m_pSyncServiceCfg->Read(), s.m_pSyncAppCfg->Read(),
                              s.m_pPimCfg->Read(), s.m_pDevCfg->Read()}));
  CBTSYNCAppCfg& sync = *s.m_pSyncAppCfg;
  if (s.m_pDevCfg->IsPIMSyncInitialized()) {
    ZelTrace("+ZELConfig::ReadPIMSyncSettings - Device initialized.  Use device values");
    const CBTDevCfg& dev = *s.m_pDevCfg;
    sync.m_dwSyncBusinessCards = dev.m_dwPIMAcceptBizcard;
    sync.m_dwSyncCalendarItems = dev.m_dwPIMAcceptCalendarItems;
    sync.m_dwSyncEmailMessages = dev.m_dwPIMAcceptEmailMessages;
    sync.m_dwSyncNotes = dev.m_dwPIMAcceptNotes;
  } else {
    ZelTrace("+ZELConfig::ReadPIMSyncSettings - Device not initialized yet.  Use global values");
    const CBTOPPServiceCfg& opp = *s.m_pOppServiceCfg;
    sync.m_dwSyncBusinessCards = opp.m_dwAcceptBusinessCards;
    sync.m_dwSyncCalendarItems = opp.m_dwAcceptCalendarItems;
    sync.m_dwSyncEmailMessages = opp.m_dwAcceptEmailMessages;
    sync.m_dwSyncNotes = opp.m_dwAcceptNotes;
  }
  const ZEL_CONFIG_RETCODE result = Settle(*this, sync.Save());
  ZelTrace("-ZELConfig::ReadPIMSyncSettings");
  return result;
}

ZEL_CONFIG_RETCODE ZELConfig::WritePIMSyncSettings() {
  ZelTrace("+ZELConfig::WritePIMSyncSettings");
  ZELConfigState& s = *m_state;
  if (s.m_pSyncAppCfg == nullptr || s.m_pPimCfg == nullptr || s.m_pDevCfg == nullptr) {
    ZelTrace("-ZELConfig::WritePIMSyncSettings");
    return CONFIG_SUCCESS;
  }
  const CBTSYNCAppCfg& sync = *s.m_pSyncAppCfg;
  Settle(*this, s.m_pSyncAppCfg->Save());
  ZelTrace("+ZELConfig::WritePIMSyncSettings - PIM Sync not initialized for device.  Initialize now.");
  CBTDevCfg& dev = *s.m_pDevCfg;
  dev.m_dwPIMSyncInit = 1;
  dev.m_dwPIMAcceptBizcard = sync.m_dwSyncBusinessCards;
  dev.m_dwPIMAcceptCalendarItems = sync.m_dwSyncCalendarItems;
  dev.m_dwPIMAcceptEmailMessages = sync.m_dwSyncEmailMessages;
  dev.m_dwPIMAcceptNotes = sync.m_dwSyncNotes;
  Settle(*this, dev.Save());

  CBTInstalledPimCfgIterator installed;
  WCHAR name[CFG_KEY_CHARS] = {};
  while (installed.GetNext(name)) {
    CBTInstalledPimCfg pim(name);
    if (pim.Read() != ERROR_SUCCESS || pim.m_dwPimNumber != kPimWithFolderChoice) continue;
    struct Store {
      const std::vector<std::uint32_t>& ids;
      const std::vector<std::u16string>& folders;
      const std::vector<std::u16string>& paths;
      WCHAR* folderValue;
      WCHAR* pathValue;
    };
    const Store stores[] = {
        {m_PhoneStorePIMIDs, m_PhoneStoreFolders, m_PhoneStoreFolderPaths, pim.m_szContactFolderName,
         pim.m_szContactFolderPath},
        {m_CalendarStorePIMIDs, m_CalendarStoreFolders, m_CalendarStoreFolderPaths, pim.m_szCalendarFolderName,
         pim.m_szCalendarFolderPath},
        {m_MessageStorePIMIDs, m_MessageStoreFolders, m_MessageStoreFolderPaths, pim.m_szEmailFolderName,
         pim.m_szEmailFolderPath},
        {m_NotesStorePIMIDs, m_NotesStoreFolders, m_NotesStoreFolderPaths, pim.m_szNotesFolderName,
         pim.m_szNotesFolderPath},
    };
    for (const Store& store : stores) {
      std::u16string folder, path;
      if (!FolderOfChoosablePim(store.ids, store.folders, store.paths, &folder, &path)) continue;
      CopyCut(store.folderValue, PIM_FOLDER_NAME_CHARS, folder);
      CopyCut(store.pathValue, PIM_FOLDER_PATH_CHARS, path);
    }
    Settle(*this, pim.Save());
  }
  Settle(*this, s.m_pPimCfg->Save());
  ZelTrace("-ZELConfig::WritePIMSyncSettings");
  return m_dwLastError;
}

std::u16string ZELConfig::GetPIMText(std::uint32_t pim_id, std::uint32_t store_id) {
  ZelTrace("+ZELConfig::GetPIMText");
  std::u16string text = orvapiM::GetPIMText(pim_id, store_id);
  ZelTrace("-ZELConfig::GetPIMText");
  return text;
}

std::uint32_t ZELConfig::BT_GetWindowsMailNameFromSystem(char16_t* szBuf, std::uint32_t cbBuf) {
  ZelTrace("+ZELConfig::BT_GetWindowsMailNameFromSystem");
  const DWORD rc = orvapiM::BT_GetWindowsMailNameFromSystem(szBuf, cbBuf);
  ZelTrace("-ZELConfig::BT_GetWindowsMailNameFromSystem");
  return rc;
}

}  // namespace orvapiM
