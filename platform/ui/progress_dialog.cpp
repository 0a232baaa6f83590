// The progress dialog model.
#include "platform/ui/progress_dialog.h"

#include <atomic>

#include "platform/base/win_error.h"
#include "platform/text/utf.h"
#include "platform/ui/presenter.h"

namespace zel::ui {

namespace {
// Holds the state of one progress dialog and hands all of it to the presenter on each change, so
// the presenter gets full snapshots rather than differences. Starting takes the current presenter
// and stopping drops it; the non-null pointer is the mark that the dialog is shown. Setters called
// outside that span only store their values, and the next start publishes them. A cancel comes
// back as the return value of an update, so the flag is raised only while publishing and cleared
// only by a start.
std::u16string Text(const WCHAR* s) { return s ? std::u16string(s, text::WideLength(s)) : std::u16string(); }

unsigned long long NextDialogNumber() {
  static std::atomic<unsigned long long> next{1};
  return next++;
}
}  // namespace

ProgressDialog::ProgressDialog() { m_state.dialog = NextDialogNumber(); }

ProgressDialog::~ProgressDialog() { StopProgressDialog(); }

void ProgressDialog::Publish(ProgressState::Phase phase) {
  // This makes a second stop, or the destructor after a stop, publish nothing.
  if (!m_presenter) return;
  m_state.phase = phase;
  // The presenter runs with m_lock held, so calling back into this dialog from it would deadlock.
  // The flag is only ever raised here, so a later false does not undo a cancel.
  if (m_presenter->UpdateProgress(m_state) && m_state.cancellable) m_cancelled = true;
}

HRESULT ProgressDialog::StartProgressDialog(HWND, DWORD flags) {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_presenter) return E_UNEXPECTED;
  m_state.flags = flags;
  m_state.marquee = (flags & PROGDLG_MARQUEEPROGRESS) != 0;
  m_state.cancellable = !(flags & PROGDLG_NOCANCEL);
  m_cancelled = false;
  m_presenter = CurrentPresenter();
  Publish(ProgressState::Phase::Opened);
  return S_OK;
}

HRESULT ProgressDialog::StopProgressDialog() {
  std::lock_guard<std::mutex> g(m_lock);
  // Must come before the reset, or the presenter would never hear that the dialog closed.
  Publish(ProgressState::Phase::Closed);
  m_presenter.reset();
  return S_OK;
}

HRESULT ProgressDialog::SetTitle(const WCHAR* title) {
  std::lock_guard<std::mutex> g(m_lock);
  m_state.title = Text(title);
  Publish(ProgressState::Phase::Changed);
  return S_OK;
}

HRESULT ProgressDialog::SetLine(DWORD line, const WCHAR* text, BOOL) {
  if (line < 1 || line > 3) return E_INVALIDARG;
  std::lock_guard<std::mutex> g(m_lock);
  m_state.lines[line - 1] = Text(text);
  Publish(ProgressState::Phase::Changed);
  return S_OK;
}

HRESULT ProgressDialog::SetCancelMsg(const WCHAR* message) {
  std::lock_guard<std::mutex> g(m_lock);
  m_state.cancelMessage = Text(message);
  Publish(ProgressState::Phase::Changed);
  return S_OK;
}

HRESULT ProgressDialog::SetProgress(DWORD completed, DWORD total) { return SetProgress64(completed, total); }

HRESULT ProgressDialog::SetProgress64(ULONGLONG completed, ULONGLONG total) {
  std::lock_guard<std::mutex> g(m_lock);
  m_state.completed = completed;
  m_state.total = total;
  Publish(ProgressState::Phase::Changed);
  return S_OK;
}

HRESULT ProgressDialog::Timer(DWORD flags) {
  return flags >= PDTIMER_RESET && flags <= PDTIMER_RESUME ? S_OK : E_INVALIDARG;
}

BOOL ProgressDialog::HasUserCancelled() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_cancelled ? TRUE : FALSE;
}

}  // namespace zel::ui
