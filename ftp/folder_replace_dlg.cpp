// The folder-conflict dialog over the platform's template dialog model: the message in its
// text control, four buttons, and the button that ended it as the result.
#include "ftp/folder_replace_dlg.h"

#include "core/rez_utils.h"
#include "platform/ui/template_dialog.h"

// The dialog model has no windows: the parent only matters to a real window system.
CBtnFolderReplaceDlg::CBtnFolderReplaceDlg(const WString& text, HWND) : m_strText(text) {}

DWORD CBtnFolderReplaceDlg::DoModal() {
  CBtRezUtils rez;  // the template lives in the resource library
  zel::ui::TemplateDialog dialog(IDD_FOLDER_REPLACE);
  dialog.SetControlText(IDC_FOLDER_REPLACE_TEXT, m_strText);
  dialog.AddButton(IDOK, u"Merge, keep existing files", true);
  dialog.AddButton(IDC_FOLDER_REPLACE_ALL, u"Merge, replace existing files");
  dialog.AddButton(IDC_FOLDER_REPLACE_SKIP, u"Skip this folder");
  dialog.AddButton(IDCANCEL, u"Cancel");
  switch (dialog.Show()) {
    case IDOK: m_dwResult = eMergeKeep; break;
    case IDC_FOLDER_REPLACE_ALL: m_dwResult = eMergeReplace; break;
    case IDC_FOLDER_REPLACE_SKIP: m_dwResult = eSkipFolder; break;
    default: m_dwResult = eCancelJob; break;  // IDCANCEL, and a dialog closed any other way
  }
  return m_dwResult;
}
