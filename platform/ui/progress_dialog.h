// A progress dialog shaped like the shell's progress-dialog object: title, three lines,
// progress value and total, marquee, and the cancel flag the user sets. Every change after
// StartProgressDialog goes to the current presenter, which reports a cancel.
#pragma once

#include <memory>
#include <mutex>

#include "platform/base/win_types.h"
#include "platform/ui/dialog_model.h"

inline constexpr DWORD PROGDLG_NORMAL = 0x00000000;
inline constexpr DWORD PROGDLG_MODAL = 0x00000001;
inline constexpr DWORD PROGDLG_AUTOTIME = 0x00000002;
inline constexpr DWORD PROGDLG_NOTIME = 0x00000004;
inline constexpr DWORD PROGDLG_NOMINIMIZE = 0x00000008;
inline constexpr DWORD PROGDLG_NOPROGRESSBAR = 0x00000010;
inline constexpr DWORD PROGDLG_MARQUEEPROGRESS = 0x00000020;
inline constexpr DWORD PROGDLG_NOCANCEL = 0x00000040;
inline constexpr DWORD PDTIMER_RESET = 0x00000001;
inline constexpr DWORD PDTIMER_PAUSE = 0x00000002;
inline constexpr DWORD PDTIMER_RESUME = 0x00000003;

namespace zel::ui {

class Presenter;

class ProgressDialog {
 public:
  ProgressDialog();
  ~ProgressDialog();  // stops it when still shown
  ProgressDialog(const ProgressDialog&) = delete;
  ProgressDialog& operator=(const ProgressDialog&) = delete;

  // E_UNEXPECTED when already started; the presenter is the one current now.
  HRESULT StartProgressDialog(HWND parent, DWORD flags);
  HRESULT StopProgressDialog();
  HRESULT SetTitle(const WCHAR* title);
  // Lines 1 to 3 (E_INVALIDARG otherwise).
  HRESULT SetLine(DWORD line, const WCHAR* text, BOOL compactPath);
  HRESULT SetCancelMsg(const WCHAR* message);
  HRESULT SetProgress(DWORD completed, DWORD total);
  HRESULT SetProgress64(ULONGLONG completed, ULONGLONG total);
  HRESULT Timer(DWORD flags);
  // Stays TRUE once the user cancelled; never with PROGDLG_NOCANCEL.
  BOOL HasUserCancelled();

 private:
  // Hands the state to the presenter when shown; call with m_lock held.
  void Publish(ProgressState::Phase phase);

  std::mutex m_lock;
  ProgressState m_state;
  std::shared_ptr<Presenter> m_presenter;  // set while shown
  bool m_cancelled = false;
};

}  // namespace zel::ui
