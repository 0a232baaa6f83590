// The dial-up dialogs: CBtDialog, the base of the product's small dialogs over a template of the
// resource library, shown by the presenter; the dial dialog (user name and password), the
// progress dialog that owns a CRASCtrl, and the error dialog.
#pragma once

#include "dialup/ras_ctrl.h"
#include "platform/ui/template_dialog.h"

class CBtDialog {
 public:
  static constexpr INT_PTR kEndedOk = 1;
  static constexpr INT_PTR kEndedCancel = 2;

  explicit CBtDialog(UINT templateId);
  virtual ~CBtDialog() = default;
  CBtDialog(const CBtDialog&) = delete;
  CBtDialog& operator=(const CBtDialog&) = delete;

  // Modal: OnInitDialog, the user's answer, then OnOK or OnCancel; the code it ended with.
  INT_PTR DoModal();
  // Modeless: the window exists from here on, initialised (parent unused: no window system).
  bool Create(UINT templateId, HWND parent);
  virtual BOOL OnInitDialog();
  // End with 1 / 2 while the window exists.
  virtual void OnOK();
  virtual void OnCancel();
  void EndDialog(INT_PTR result);
  void DisableDialog() { m_fEnabled = false; }
  void EnableDialog() { m_fEnabled = true; }
  bool IsEnabled() const { return m_fEnabled; }
  bool HasWindow() const { return m_fWindow; }
  const zel::ui::TemplateDialog& Dialog() const { return m_dialog; }

 protected:
  zel::ui::TemplateDialog m_dialog;

 private:
  bool m_fWindow = false;
  bool m_fEnabled = true;
  bool m_fEnded = false;
  INT_PTR m_result = 0;
};

// User name and password, and a read-only text. The password never goes into the dialog's
// model: its control starts empty, and a password typed there replaces the one given.
class CRasDialDlg : public CBtDialog {
 public:
  static constexpr int kTextControl = 20002;
  static constexpr int kUserNameControl = 20004;
  static constexpr int kPasswordControl = 20006;
  static constexpr size_t kMaxChars = 80;

  CRasDialDlg(WString userName, WString password, WString text, UINT templateId);
  BOOL OnInitDialog() override;
  void OnOK() override;

  WString m_strUserName;
  WString m_strPassword;
  WString m_strText;
};

class CProgressDialog : public CBtDialog {
 public:
  static constexpr int kStatusControl = 20102;
  static constexpr UINT kCancelledText = 20305;

  // callerValue is cleared when the user cancels (may be null).
  CProgressDialog(DWORD* callerValue, UINT templateId);
  ~CProgressDialog() override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void SetStatus(UINT stringId);
  void SetStatus(const WString& text);
  CRASCtrl& Ras() { return m_ras; }
  bool Going() const { return m_fGoing; }

 private:
  DWORD* m_pCallerValue;
  CRASCtrl m_ras;
  bool m_fLoaded = false;
  bool m_fReady = false;
  bool m_fGoing = true;
};

class CRasErrorDialog : public CBtDialog {
 public:
  static constexpr int kMessageControl = 20202;
  static constexpr UINT kDefaultMessage = 20311;

  CRasErrorDialog(WString message, UINT templateId);
  BOOL OnInitDialog() override;

 private:
  WString m_strMessage;
};
