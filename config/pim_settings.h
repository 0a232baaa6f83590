// The user's PIM settings: the installed PIM applications, HKEY_CURRENT_USER
// "Software\Veltrix\BTConfig\Pims\Installed" \ the PIM's number, and the PIM chosen per object
// type with the transfer options, "Software\Veltrix\BTConfig\Pims".
#pragma once

#include "config/settings_base.h"
#include "platform/base/win_types.h"

inline constexpr size_t PIM_FOLDER_NAME_CHARS = 1024;
inline constexpr size_t PIM_FOLDER_PATH_CHARS = 2048;

class CBTInstalledPimCfg : public CBTCfg {
 public:
  // The PIM's number is parsed from the key name ("%d"); 0 without a name.
  explicit CBTInstalledPimCfg(LPCWSTR szKeyName = nullptr);

  // Names an unnamed entry from the PIM's number ("%d") first.
  DWORD Save() override;
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  DWORD m_dwPimNumber = 0;
  // Object types the PIM handles (1 = handled).
  DWORD m_dwNotes = 0;
  DWORD m_dwEmailMessages = 0;
  DWORD m_dwCalendarItems = 0;
  DWORD m_dwBusinessCards = 0;
  WCHAR m_szName[260] = {};
  WCHAR m_szContactFolderName[PIM_FOLDER_NAME_CHARS] = {};
  WCHAR m_szEmailFolderName[PIM_FOLDER_NAME_CHARS] = {};
  WCHAR m_szCalendarFolderName[PIM_FOLDER_NAME_CHARS] = {};
  WCHAR m_szNotesFolderName[PIM_FOLDER_NAME_CHARS] = {};
  WCHAR m_szOldContactFolderName[PIM_FOLDER_NAME_CHARS] = {};
  WCHAR m_szOldEmailFolderName[PIM_FOLDER_NAME_CHARS] = {};
  WCHAR m_szOldCalendarFolderName[PIM_FOLDER_NAME_CHARS] = {};
  WCHAR m_szOldNotesFolderName[PIM_FOLDER_NAME_CHARS] = {};
  WCHAR m_szContactFolderPath[PIM_FOLDER_PATH_CHARS] = {};
  WCHAR m_szEmailFolderPath[PIM_FOLDER_PATH_CHARS] = {};
  WCHAR m_szCalendarFolderPath[PIM_FOLDER_PATH_CHARS] = {};
  WCHAR m_szNotesFolderPath[PIM_FOLDER_PATH_CHARS] = {};
};

class CBTPimCfg : public CBTCfg {
 public:
  CBTPimCfg();
  CBTPimCfg(const CBTPimCfg& scCfg) = default;

  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  // Level group: the eight values (not the key).
  using CBTCfg::CopyCfg;
  using CBTCfg::IsEqualCfg;
  using CBTCfg::operator!=;
  using CBTCfg::operator==;
  using CBTCfg::operator=;
  virtual bool IsEqualCfg(const CBTPimCfg& scCfg) const;
  virtual void CopyCfg(const CBTPimCfg& scCfg);
  virtual bool operator!=(const CBTPimCfg& scCfg) const { return !IsEqualCfg(scCfg); }
  virtual bool operator==(const CBTPimCfg& scCfg) const { return IsEqualCfg(scCfg); }
  virtual CBTPimCfg& operator=(const CBTPimCfg& scCfg) {
    CopyCfg(scCfg);
    return *this;
  }

  // The PIM's number per object type.
  DWORD m_dwBusinessCards = 0;
  DWORD m_dwCalendarItems = 0;
  DWORD m_dwNotes = 0;
  DWORD m_dwEmailMessages = 0;
  DWORD m_dwSendEmailAttachments = 0;
  DWORD m_dwReceiveEmailAttachments = 0;
  DWORD m_dwPromptWhenChanged = 1;
  DWORD m_dwAlertWhenNewPIM = 0;
};

// Deletes "Installed" below HKEY_CURRENT_USER "Software\Veltrix\BTConfig\Pims" with all its
// entries; false when the parent cannot be opened or the deletion fails.
bool DeleteInstalledPims();
