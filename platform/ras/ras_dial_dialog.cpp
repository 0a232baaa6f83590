// The system's dial dialog: shown through the presenter when the entry previews its number or
// credentials, then the dial. Passwords never go into the dialog's model: the password control
// starts empty, and a password typed there replaces the stored one for this dial only.
#include <variant>

#include "platform/base/win_error.h"
#include "platform/ras/ras_dial.h"
#include "platform/ras/ras_modem_line.h"
#include "platform/ui/dialog_ids.h"
#include "platform/ui/template_dialog.h"
#include "sim/world.h"

BOOL RasDialDlgW(LPCWSTR, LPCWSTR lpszEntry, LPCWSTR lpszPhoneNumber, RASDIALDLG* lpInfo) {
  if (lpInfo == nullptr) return FALSE;
  if (lpInfo->dwSize != sizeof(RASDIALDLG)) {
    lpInfo->dwError = ERROR_INVALID_SIZE;
    return FALSE;
  }
  lpInfo->dwError = ERROR_SUCCESS;
  zel::ras::StoredEntry stored;
  if (lpszEntry == nullptr || !zel::ras::FindEntry(lpszEntry, &stored)) {
    lpInfo->dwError = ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    return FALSE;
  }
  const RASCREDENTIALSW& c = stored.credentials;
  std::u16string user = (c.dwMask & RASCM_UserName) ? c.szUserName : u"";
  std::u16string password = (c.dwMask & RASCM_Password) ? c.szPassword : u"";
  std::u16string number = lpszPhoneNumber != nullptr ? lpszPhoneNumber : u"";
  // The user closing the dialog, as the world may script it.
  const auto fault = sim::TheWorld().Fault(zel::ras::kDialErrorFault);
  const bool cancelled = fault && std::holds_alternative<std::int64_t>(*fault) && std::get<std::int64_t>(*fault) == 0;
  if (cancelled) return FALSE;
  const DWORD preview = stored.entry.dwfOptions & (RASEO_PreviewUserPw | RASEO_PreviewPhoneNumber);
  if (preview != 0) {
    zel::ui::TemplateDialog dialog(zel::ras::kDialDialogTemplate, u"Connect " + std::u16string(lpszEntry));
    if (stored.entry.dwfOptions & RASEO_PreviewUserPw) {
      dialog.SetControlText(zel::ras::kDialUserNameControl, user);
      dialog.SetControlText(zel::ras::kDialPasswordControl, u"");
    }
    if (stored.entry.dwfOptions & RASEO_PreviewPhoneNumber)
      dialog.SetControlText(zel::ras::kDialNumberControl, number.empty() ? stored.entry.szLocalPhoneNumber : number);
    dialog.AddButton(IDOK, u"&Dial", true);
    dialog.AddButton(IDCANCEL, u"Cancel");
    if (dialog.Show() != IDOK) return FALSE;
    if (stored.entry.dwfOptions & RASEO_PreviewUserPw) {
      user = dialog.ControlText(zel::ras::kDialUserNameControl);
      if (const std::u16string typed = dialog.ControlText(zel::ras::kDialPasswordControl); !typed.empty())
        password = typed;
    }
    if (stored.entry.dwfOptions & RASEO_PreviewPhoneNumber) number = dialog.ControlText(zel::ras::kDialNumberControl);
  }
  lpInfo->dwError = zel::ras::DialEntryNow(lpszEntry, number, user, password);
  return lpInfo->dwError == ERROR_SUCCESS ? TRUE : FALSE;
}
