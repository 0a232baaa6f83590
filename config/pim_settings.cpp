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

DWORD CBTInstalledPimCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += GetDwordValue(hKey, u"Notes", m_dwNotes);
  result += GetDwordValue(hKey, u"EmailMessages", m_dwEmailMessages);
  result += GetDwordValue(hKey, u"CalendarItems", m_dwCalendarItems);
  result += GetDwordValue(hKey, u"BusinessCards", m_dwBusinessCards);
  result += GetWideText(hKey, u"Name", m_szName);
  result += GetWideText(hKey, u"ContactFolderName", m_szContactFolderName);
  result += GetWideText(hKey, u"EmailFolderName", m_szEmailFolderName);
  result += GetWideText(hKey, u"CalendarFolderName", m_szCalendarFolderName);
  result += GetWideText(hKey, u"NotesFolderName", m_szNotesFolderName);
  result += GetWideText(hKey, u"OldContactFolderName", m_szOldContactFolderName);
  result += GetWideText(hKey, u"OldEmailFolderName", m_szOldEmailFolderName);
  result += GetWideText(hKey, u"OldCalendarFolderName", m_szOldCalendarFolderName);
  result += GetWideText(hKey, u"OldNotesFolderName", m_szOldNotesFolderName);
  result += GetWideText(hKey, u"ContactFolderPath", m_szContactFolderPath);
  result += GetWideText(hKey, u"EmailFolderPath", m_szEmailFolderPath);
  result += GetWideText(hKey, u"CalendarFolderPath", m_szCalendarFolderPath);
  result += GetWideText(hKey, u"NotesFolderPath", m_szNotesFolderPath);
  return result.code();
}

DWORD CBTInstalledPimCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += PutDwordValue(hKey, u"Notes", m_dwNotes);
  result += PutDwordValue(hKey, u"EmailMessages", m_dwEmailMessages);
  result += PutDwordValue(hKey, u"CalendarItems", m_dwCalendarItems);
  result += PutDwordValue(hKey, u"BusinessCards", m_dwBusinessCards);
  result += PutWideString(hKey, u"Name", m_szName);
  result += PutWideString(hKey, u"ContactFolderName", m_szContactFolderName);
  result += PutWideString(hKey, u"EmailFolderName", m_szEmailFolderName);
  result += PutWideString(hKey, u"CalendarFolderName", m_szCalendarFolderName);
  result += PutWideString(hKey, u"NotesFolderName", m_szNotesFolderName);
  result += PutWideString(hKey, u"OldContactFolderName", m_szOldContactFolderName);
  result += PutWideString(hKey, u"OldEmailFolderName", m_szOldEmailFolderName);
  result += PutWideString(hKey, u"OldCalendarFolderName", m_szOldCalendarFolderName);
  result += PutWideString(hKey, u"OldNotesFolderName", m_szOldNotesFolderName);
  result += PutWideString(hKey, u"ContactFolderPath", m_szContactFolderPath);
  result += PutWideString(hKey, u"EmailFolderPath", m_szEmailFolderPath);
  result += PutWideString(hKey, u"CalendarFolderPath", m_szCalendarFolderPath);
  result += PutWideString(hKey, u"NotesFolderPath", m_szNotesFolderPath);
  return result.code();
}

// This key is also the parent of "Installed", which holds the entries.
CBTPimCfg::CBTPimCfg() : CBTCfg(u"Pims", u"Software\\Veltrix\\BTConfig") {}

DWORD CBTPimCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += GetDwordValue(hKey, u"BusinessCards", m_dwBusinessCards);
  result += GetDwordValue(hKey, u"CalendarItems", m_dwCalendarItems);
  result += GetDwordValue(hKey, u"Notes", m_dwNotes);
  result += GetDwordValue(hKey, u"EmailMessages", m_dwEmailMessages);
  result += GetDwordValue(hKey, u"SendEmailAttachments", m_dwSendEmailAttachments);
  result += GetDwordValue(hKey, u"ReceiveEmailAttachments", m_dwReceiveEmailAttachments);
  result += GetDwordValue(hKey, u"PromptWhenChanged", m_dwPromptWhenChanged);
  result += GetDwordValue(hKey, u"AlertWhenNewPIM", m_dwAlertWhenNewPIM);
  return result.code();
}

DWORD CBTPimCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += PutDwordValue(hKey, u"BusinessCards", m_dwBusinessCards);
  result += PutDwordValue(hKey, u"CalendarItems", m_dwCalendarItems);
  result += PutDwordValue(hKey, u"Notes", m_dwNotes);
  result += PutDwordValue(hKey, u"EmailMessages", m_dwEmailMessages);
  result += PutDwordValue(hKey, u"SendEmailAttachments", m_dwSendEmailAttachments);
  result += PutDwordValue(hKey, u"ReceiveEmailAttachments", m_dwReceiveEmailAttachments);
  result += PutDwordValue(hKey, u"PromptWhenChanged", m_dwPromptWhenChanged);
  result += PutDwordValue(hKey, u"AlertWhenNewPIM", m_dwAlertWhenNewPIM);
  return result.code();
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
