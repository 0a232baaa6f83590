// Installed PIM applications and the PIM options of the user.
#include "config/pim_settings.h"

#include "config/settings_helpers.h"
#include "config/settings_names.h"
#include "config/settings_values.h"

using namespace zel::config;

// Loads and stores two related sets of PIM settings: one entry per installed PIM, and one key with
// the user's choices. An entry's number is not a value of its own but the name of its key, so the
// constructor parses it from the name and Save() forms the name from it when there is none. The
// choices are compared and copied field by field, and deleting the installed entries leaves them
// in place.
CBTInstalledPimCfg::CBTInstalledPimCfg(LPCWSTR szKeyName)
    : CBTCfg(szKeyName, u"Software\\Veltrix\\BTConfig\\Pims\\Installed") {
  ParseDecimal(m_szKeyName, m_dwPimNumber);
}

DWORD CBTInstalledPimCfg::Save() {
  // An unnamed entry with number 3 is saved under "3". A name that is already set wins, even if
  // m_dwPimNumber was changed afterwards.
  if (m_szKeyName[0] == u'\0') SetKeyName(FormatDecimal(m_dwPimNumber).c_str());
  return CBTCfg::Save();
}

// The number is not read here since it comes from the key name. The twelve folder buffers alone
// take 32 KB (8 x 1024 plus 4 x 2048 units of two bytes), which matters when entries are placed on
// the stack.
DWORD CBTInstalledPimCfg::GetAll(HKEY hKey) {
  GetDwordValue(hKey, u"Notes", m_dwNotes);
  GetDwordValue(hKey, u"EmailMessages", m_dwEmailMessages);
  GetDwordValue(hKey, u"CalendarItems", m_dwCalendarItems);
  GetDwordValue(hKey, u"BusinessCards", m_dwBusinessCards);
  GetWideText(hKey, u"Name", m_szName);
  GetWideText(hKey, u"ContactFolderName", m_szContactFolderName);
  GetWideText(hKey, u"EmailFolderName", m_szEmailFolderName);
  GetWideText(hKey, u"CalendarFolderName", m_szCalendarFolderName);
  GetWideText(hKey, u"NotesFolderName", m_szNotesFolderName);
  GetWideText(hKey, u"OldContactFolderName", m_szOldContactFolderName);
  GetWideText(hKey, u"OldEmailFolderName", m_szOldEmailFolderName);
  GetWideText(hKey, u"OldCalendarFolderName", m_szOldCalendarFolderName);
  GetWideText(hKey, u"OldNotesFolderName", m_szOldNotesFolderName);
  GetWideText(hKey, u"ContactFolderPath", m_szContactFolderPath);
  GetWideText(hKey, u"EmailFolderPath", m_szEmailFolderPath);
  GetWideText(hKey, u"CalendarFolderPath", m_szCalendarFolderPath);
  GetWideText(hKey, u"NotesFolderPath", m_szNotesFolderPath);
  return ERROR_SUCCESS;
}

// Texts are written even when empty, so that a cleared folder name replaces the stored one.
DWORD CBTInstalledPimCfg::PutAll(HKEY hKey) {
  PutDwordValue(hKey, u"Notes", m_dwNotes);
  PutDwordValue(hKey, u"EmailMessages", m_dwEmailMessages);
  PutDwordValue(hKey, u"CalendarItems", m_dwCalendarItems);
  PutDwordValue(hKey, u"BusinessCards", m_dwBusinessCards);
  PutWideString(hKey, u"Name", m_szName);
  PutWideString(hKey, u"ContactFolderName", m_szContactFolderName);
  PutWideString(hKey, u"EmailFolderName", m_szEmailFolderName);
  PutWideString(hKey, u"CalendarFolderName", m_szCalendarFolderName);
  PutWideString(hKey, u"NotesFolderName", m_szNotesFolderName);
  PutWideString(hKey, u"OldContactFolderName", m_szOldContactFolderName);
  PutWideString(hKey, u"OldEmailFolderName", m_szOldEmailFolderName);
  PutWideString(hKey, u"OldCalendarFolderName", m_szOldCalendarFolderName);
  PutWideString(hKey, u"OldNotesFolderName", m_szOldNotesFolderName);
  PutWideString(hKey, u"ContactFolderPath", m_szContactFolderPath);
  PutWideString(hKey, u"EmailFolderPath", m_szEmailFolderPath);
  PutWideString(hKey, u"CalendarFolderPath", m_szCalendarFolderPath);
  PutWideString(hKey, u"NotesFolderPath", m_szNotesFolderPath);
  return ERROR_SUCCESS;
}

// This key is also the parent of "Installed", which holds the entries.
CBTPimCfg::CBTPimCfg() : CBTCfg(u"Pims", u"Software\\Veltrix\\BTConfig") {}

// The first four values share their names with those of an installed entry but hold a PIM number
// instead of a flag: "BusinessCards" 3 here selects "Installed\3", where "BusinessCards" 1 says
// that the PIM handles them.
DWORD CBTPimCfg::GetAll(HKEY hKey) {
  GetDwordValue(hKey, u"BusinessCards", m_dwBusinessCards);
  GetDwordValue(hKey, u"CalendarItems", m_dwCalendarItems);
  GetDwordValue(hKey, u"Notes", m_dwNotes);
  GetDwordValue(hKey, u"EmailMessages", m_dwEmailMessages);
  GetDwordValue(hKey, u"SendEmailAttachments", m_dwSendEmailAttachments);
  GetDwordValue(hKey, u"ReceiveEmailAttachments", m_dwReceiveEmailAttachments);
  GetDwordValue(hKey, u"PromptWhenChanged", m_dwPromptWhenChanged);
  GetDwordValue(hKey, u"AlertWhenNewPIM", m_dwAlertWhenNewPIM);
  return ERROR_SUCCESS;
}

DWORD CBTPimCfg::PutAll(HKEY hKey) {
  PutDwordValue(hKey, u"BusinessCards", m_dwBusinessCards);
  PutDwordValue(hKey, u"CalendarItems", m_dwCalendarItems);
  PutDwordValue(hKey, u"Notes", m_dwNotes);
  PutDwordValue(hKey, u"EmailMessages", m_dwEmailMessages);
  PutDwordValue(hKey, u"SendEmailAttachments", m_dwSendEmailAttachments);
  PutDwordValue(hKey, u"ReceiveEmailAttachments", m_dwReceiveEmailAttachments);
  PutDwordValue(hKey, u"PromptWhenChanged", m_dwPromptWhenChanged);
  PutDwordValue(hKey, u"AlertWhenNewPIM", m_dwAlertWhenNewPIM);
  return ERROR_SUCCESS;
}

// A new option has to be added here as well as in GetAll(), PutAll() and CopyCfg(); left out here,
// two objects that differ only in it would compare equal.
bool CBTPimCfg::IsEqualCfg(const CBTPimCfg& scCfg) const {
  return m_dwBusinessCards == scCfg.m_dwBusinessCards && m_dwCalendarItems == scCfg.m_dwCalendarItems &&
         m_dwNotes == scCfg.m_dwNotes && m_dwEmailMessages == scCfg.m_dwEmailMessages &&
         m_dwSendEmailAttachments == scCfg.m_dwSendEmailAttachments &&
         m_dwReceiveEmailAttachments == scCfg.m_dwReceiveEmailAttachments &&
         m_dwPromptWhenChanged == scCfg.m_dwPromptWhenChanged && m_dwAlertWhenNewPIM == scCfg.m_dwAlertWhenNewPIM;
}

// The assignment operator ends here and so leaves the target's key as it is, whereas the defaulted
// copy constructor copies the base part too. Assigning an object to itself changes nothing.
void CBTPimCfg::CopyCfg(const CBTPimCfg& scCfg) {
  m_dwBusinessCards = scCfg.m_dwBusinessCards;
  m_dwCalendarItems = scCfg.m_dwCalendarItems;
  m_dwNotes = scCfg.m_dwNotes;
  m_dwEmailMessages = scCfg.m_dwEmailMessages;
  m_dwSendEmailAttachments = scCfg.m_dwSendEmailAttachments;
  m_dwReceiveEmailAttachments = scCfg.m_dwReceiveEmailAttachments;
  m_dwPromptWhenChanged = scCfg.m_dwPromptWhenChanged;
  m_dwAlertWhenNewPIM = scCfg.m_dwAlertWhenNewPIM;
}

// Every result but ERROR_SUCCESS gives false, including ERROR_FILE_NOT_FOUND, which the link-key
// deletions accept. The options stored in "Pims" itself are kept, because only the subkey is
// named.
bool DeleteInstalledPims() {
  return DeleteCfgKeyTree(u"Installed", u"Software\\Veltrix\\BTConfig\\Pims", HKEY_CURRENT_USER, KEY_READ) ==
         ERROR_SUCCESS;
}
