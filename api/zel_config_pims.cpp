// GetAvailablePIMs: the instance's PIM settings objects and, per phone store, the installed
// PIMs that take its objects, with their folders.
#include "api/pim_text.h"
#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "config/settings_iterators.h"
#include "core/trace.h"
#include "platform/base/win_error.h"

namespace orvapiM {
namespace {

// The PIM that may have its folders chosen by the user.
constexpr DWORD kPimWithFolderChoice = 3;
// Longest part of the device key name that is passed on to CBTDevCfg; the rest is cut off.
constexpr size_t kDeviceKeyChars = 31;

// Five parallel lists of one store: index i in each describes the same PIM. The pointers own
// nothing; they refer to the public fields of the ZELConfig being filled.
struct StoreLists {
  std::vector<std::u16string>* names;
  std::vector<std::uint32_t>* ids;
  std::vector<std::u16string>* folders;
  std::vector<std::u16string>* paths;
  std::vector<std::uint32_t>* selectionAllowed;

  // Const because only the pointers belong to this struct; the lists they lead to do change.
  void Clear() const {
    names->clear();
    ids->clear();
    folders->clear();
    paths->clear();
    selectionAllowed->clear();
  }
  // Pushes exactly one element to each list, which keeps their lengths equal and their indexes
  // aligned.
  void Append(const CBTInstalledPimCfg& pim, DWORD storeId, const WCHAR* folder, const WCHAR* path) const {
    names->push_back(GetPIMText(pim.m_dwPimNumber, storeId));
    ids->push_back(pim.m_dwPimNumber);
    folders->push_back(folder);
    paths->push_back(path);
    selectionAllowed->push_back(pim.m_dwPimNumber == kPimWithFolderChoice ? 1 : 0);
  }
};

}  // namespace

// The settings objects are made once and kept, while the lists are rebuilt on each call. PIMs that
// cannot be read are left out and do not change the return value.
ZEL_CONFIG_RETCODE ZELConfig::GetAvailablePIMs() {
  ZelTrace("+ZELConfig::GetAvailablePIMs");
  ZELConfigState& s = *m_state;
  // Existing objects are left in place, so a repeated call neither replaces them nor discards what
  // they hold.
  if (s.m_pOppServiceCfg == nullptr) s.m_pOppServiceCfg = std::make_unique<CBTOPPServiceCfg>();
  if (s.m_pSyncServiceCfg == nullptr) s.m_pSyncServiceCfg = std::make_unique<CBTSYNCServiceCfg>();
  if (s.m_pSyncAppCfg == nullptr) s.m_pSyncAppCfg = std::make_unique<CBTSYNCAppCfg>();
  if (s.m_pPimCfg == nullptr) s.m_pPimCfg = std::make_unique<CBTPimCfg>();
  if (s.m_pDevCfg == nullptr)
    s.m_pDevCfg = std::make_unique<CBTDevCfg>(DeviceKeyName(*this).substr(0, kDeviceKeyChars).c_str());

  const StoreLists phone{&m_PhoneStorePIMs, &m_PhoneStorePIMIDs, &m_PhoneStoreFolders, &m_PhoneStoreFolderPaths,
                         &m_PhoneFolderSelectionAllowed};
  const StoreLists calendar{&m_CalendarStorePIMs, &m_CalendarStorePIMIDs, &m_CalendarStoreFolders,
                            &m_CalendarStoreFolderPaths, &m_CalendarFolderSelectionAllowed};
  const StoreLists messages{&m_MessageStorePIMs, &m_MessageStorePIMIDs, &m_MessageStoreFolders,
                            &m_MessageStoreFolderPaths, &m_MessageFolderSelectionAllowed};
  const StoreLists notes{&m_NotesStorePIMs, &m_NotesStorePIMIDs, &m_NotesStoreFolders, &m_NotesStoreFolderPaths,
                         &m_NotesFolderSelectionAllowed};
  // Emptied before the walk; otherwise a second call would list each PIM twice.
  for (const StoreLists* store : {&phone, &calendar, &messages, &notes}) store->Clear();

  CBTInstalledPimCfgIterator installed;
  WCHAR name[CFG_KEY_CHARS] = {};
  while (installed.GetNext(name)) {
    CBTInstalledPimCfg pim(name);
    // One unreadable entry is passed over and the walk goes on with the next.
    if (pim.Read() != ERROR_SUCCESS) continue;
    // The four tests are independent: a PIM with both m_dwBusinessCards and m_dwNotes at 1 lands
    // in the phone and the notes lists. Only the exact value 1 counts, not just any nonzero one.
    if (pim.m_dwBusinessCards == 1)
      phone.Append(pim, PIM_STORE_PHONEBOOK, pim.m_szContactFolderName, pim.m_szContactFolderPath);
    if (pim.m_dwCalendarItems == 1)
      calendar.Append(pim, PIM_STORE_CALENDAR, pim.m_szCalendarFolderName, pim.m_szCalendarFolderPath);
    if (pim.m_dwEmailMessages == 1)
      messages.Append(pim, PIM_STORE_MESSAGES, pim.m_szEmailFolderName, pim.m_szEmailFolderPath);
    if (pim.m_dwNotes == 1) notes.Append(pim, PIM_STORE_NOTES, pim.m_szNotesFolderName, pim.m_szNotesFolderPath);
  }
  ZelTrace("-ZELConfig::GetAvailablePIMs");
  return CONFIG_SUCCESS;
}

}  // namespace orvapiM
