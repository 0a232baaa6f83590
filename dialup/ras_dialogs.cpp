// The dial-up dialogs over the presenter.
#include "dialup/ras_dialogs.h"

#include "core/res_string.h"
#include "platform/ui/dialog_ids.h"

CBtDialog::CBtDialog(UINT templateId) : m_dialog(templateId) {}

INT_PTR CBtDialog::DoModal() {
  m_fWindow = true;
  m_fEnded = false;
  if (OnInitDialog() && !m_fEnded) {
    if (m_dialog.Show() == IDOK)
      OnOK();
    else
      OnCancel();
  }
  m_fWindow = false;
  return m_result;
}

bool CBtDialog::Create(UINT, HWND) {
  m_fWindow = true;
  m_fEnded = false;
  return OnInitDialog() != FALSE;
}

BOOL CBtDialog::OnInitDialog() { return TRUE; }

void CBtDialog::OnOK() {
  if (m_fWindow) EndDialog(kEndedOk);
}

void CBtDialog::OnCancel() {
  if (m_fWindow) EndDialog(kEndedCancel);
}

void CBtDialog::EndDialog(INT_PTR result) {
  m_result = result;
  m_fEnded = true;
}

CRasDialDlg::CRasDialDlg(WString userName, WString password, WString text, UINT templateId)
    : CBtDialog(templateId),
      m_strUserName(std::move(userName)),
      m_strPassword(std::move(password)),
      m_strText(std::move(text)) {}

BOOL CRasDialDlg::OnInitDialog() {
  CBtDialog::OnInitDialog();
  m_dialog.SetControlText(kTextControl, m_strText);
  m_dialog.EnableControl(kTextControl, false);
  m_dialog.SetControlText(kUserNameControl, m_strUserName.substr(0, kMaxChars));
  m_dialog.SetControlText(kPasswordControl, u"");
  m_dialog.AddButton(IDOK, u"OK", true);
  m_dialog.AddButton(IDCANCEL, u"Cancel");
  return TRUE;
}

void CRasDialDlg::OnOK() {
  m_strUserName = m_dialog.ControlText(kUserNameControl).substr(0, kMaxChars);
  if (const WString typed = m_dialog.ControlText(kPasswordControl); !typed.empty())
    m_strPassword = typed.substr(0, kMaxChars);
  EndDialog(kEndedOk);
}

CProgressDialog::CProgressDialog(DWORD* callerValue, UINT templateId)
    : CBtDialog(templateId), m_pCallerValue(callerValue) {}

CProgressDialog::~CProgressDialog() {
  if (m_fLoaded) m_ras.Unload();
}

BOOL CProgressDialog::OnInitDialog() {
  CBtDialog::OnInitDialog();
  if (!m_ras.Load()) {
    EndDialog(-1);
    return TRUE;
  }
  m_fLoaded = true;
  m_fReady = true;
  m_dialog.SetControlText(kStatusControl, u"");
  m_dialog.AddButton(IDCANCEL, u"Cancel", true);
  return TRUE;
}

void CProgressDialog::OnCancel() {
  m_dialog.SetControlText(kStatusControl, LoadResourceString(kCancelledText, u""));
  if (m_pCallerValue != nullptr) *m_pCallerValue = 0;
  m_fGoing = false;
  EndDialog(kEndedCancel);
}

void CProgressDialog::SetStatus(UINT stringId) { SetStatus(LoadResourceString(stringId, u"")); }

void CProgressDialog::SetStatus(const WString& text) {
  if (m_fReady && HasWindow()) m_dialog.SetControlText(kStatusControl, text);
}

CRasErrorDialog::CRasErrorDialog(WString message, UINT templateId)
    : CBtDialog(templateId), m_strMessage(std::move(message)) {}

BOOL CRasErrorDialog::OnInitDialog() {
  CBtDialog::OnInitDialog();
  m_dialog.SetControlText(kMessageControl,
                          m_strMessage.empty() ? LoadResourceString(kDefaultMessage, u"") : m_strMessage);
  m_dialog.AddButton(IDOK, u"OK", true);
  return TRUE;
}
