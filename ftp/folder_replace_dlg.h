// CBtnFolderReplaceDlg: asks what to do with a local folder whose name the remote folder (or,
// for a fetch, the local folder) already holds: merge keeping the existing files, merge
// replacing them, skip the folder, or cancel the job.
#pragma once

#include "platform/base/win_types.h"

inline constexpr UINT IDD_FOLDER_REPLACE = 11703;
inline constexpr int IDC_FOLDER_REPLACE_ALL = 10341;
inline constexpr int IDC_FOLDER_REPLACE_SKIP = 10342;
inline constexpr int IDC_FOLDER_REPLACE_TEXT = 10343;

class CBtnFolderReplaceDlg {
 public:
  enum eResult : DWORD { eMergeKeep = 0, eMergeReplace = 1, eSkipFolder = 2, eCancelJob = 3 };

  CBtnFolderReplaceDlg(const WString& text, HWND hwndParent);
  // Modal; the result afterwards.
  DWORD DoModal();
  DWORD GetResult() const { return m_dwResult; }

 private:
  WString m_strText;
  DWORD m_dwResult = eMergeKeep;
};
