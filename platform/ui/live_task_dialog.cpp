// A live task dialog: a window whose procedure keeps the presenter's view of the dialog up
// to date and turns presses, WM_COMMAND and WM_CLOSE into TDN_BUTTON_CLICKED.
#include "platform/ui/live_task_dialog.h"

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/text/utf.h"
#include "platform/ui/presenter.h"
#include "platform/ui/task_dialog_messages.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"

namespace zel::ui {
namespace {

// Runs a task dialog as a window on the calling thread until a press is accepted or the message
// loop stops. RunLiveTaskDialog keeps a LiveTaskDialog on its stack, ties the windows to it
// through GWLP_USERDATA and pumps messages. DialogProc and ButtonProc turn those messages into
// changes of the shared state, and Publish hands it to the presenter, whose answer comes back as a
// posted TDM_CLICK_BUTTON. Messages from other threads are handled on the dialog's own thread, so
// the state has no lock.
constexpr WCHAR kDialogClass[] = u"ZelLiveTaskDialog";
constexpr UINT_PTR kCallbackTimer = 1;
constexpr UINT kTimerPeriodMs = 200;

// Lives on RunLiveTaskDialog's stack while the windows hold bare pointers to it, so they must be
// detached before that function returns. config is borrowed from the caller for the same span.
struct LiveTaskDialog {
  const TASKDIALOGCONFIG* config = nullptr;
  std::shared_ptr<Presenter> presenter;
  LiveDialogState state;
  DWORD timerElapsed = 0;
  bool ended = false;

  HRESULT Notify(UINT msg, WPARAM w, LPARAM l) {
    return config->pfCallback ? config->pfCallback(state.dialog, msg, w, l, config->lpCallbackData) : S_OK;
  }
  // Tells the presenter and posts the press it answers, so that it runs after this message.
  void Publish(LiveDialogState::Phase phase) {
    state.phase = phase;
    const int press = presenter->UpdateLiveDialog(state);
    if (press != 0 && phase != LiveDialogState::Phase::Closed)
      PostMessageW(state.dialog, TDM_CLICK_BUTTON, static_cast<WPARAM>(press), 0);
  }
  // Ends the dialog unless the callback answers S_FALSE, which keeps it open for another press.
  // Once it has ended, further presses are ignored, so messages still arriving cannot change the
  // result.
  void Click(int id) {
    if (ended) return;
    if (Notify(TDN_BUTTON_CLICKED, static_cast<WPARAM>(id), 0) == S_FALSE) return;
    state.endedWith = id;
    ended = true;
  }
  void SetButtonText(int id, std::u16string text) {
    for (auto& b : state.model.buttons)
      if (b.id == id) b.text = std::move(text);
  }
};

LiveTaskDialog* DialogOf(HWND hwnd) { return reinterpret_cast<LiveTaskDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

std::u16string TextArg(LPARAM l) {
  const auto* s = reinterpret_cast<const WCHAR*>(l);
  return s ? std::u16string(s, zel::text::WideLength(s)) : std::u16string();
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  // The default handling runs first so that the window stores the new text; the model's copy then
  // follows it.
  const LRESULT r = DefWindowProcW(hwnd, msg, w, l);
  if (msg == WM_SETTEXT) {
    if (LiveTaskDialog* d = DialogOf(hwnd)) {
      d->SetButtonText(static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_ID)), TextArg(l));
      d->Publish(LiveDialogState::Phase::Changed);
    }
  }
  return r;
}

// Applies a TDM_ message; false when it is not one that changes what is shown.
bool Apply(LiveTaskDialog& d, UINT msg, WPARAM w, LPARAM l) {
  LiveDialogState& s = d.state;
  switch (msg) {
    case TDM_SET_MARQUEE_PROGRESS_BAR: s.marquee = w != 0; return true;
    case TDM_SET_PROGRESS_BAR_MARQUEE: s.marqueeRunning = w != 0; return true;
    case TDM_SET_PROGRESS_BAR_RANGE:
      // The low word is the minimum and the high word the maximum: l = 0x00640000 gives 0 to 100.
      s.rangeMin = LOWORD(static_cast<DWORD_PTR>(l));
      s.rangeMax = HIWORD(static_cast<DWORD_PTR>(l));
      return true;
    case TDM_SET_PROGRESS_BAR_POS: s.position = static_cast<int>(w); return true;
    case TDM_ENABLE_BUTTON:
      if (l != 0)
        s.disabledButtons.erase(static_cast<int>(w));
      else
        s.disabledButtons.insert(static_cast<int>(w));
      return true;
    case TDM_SET_ELEMENT_TEXT:
    case TDM_UPDATE_ELEMENT_TEXT:
      switch (w) {
        case TDE_CONTENT: s.model.text = TextArg(l); return true;
        case TDE_EXPANDED_INFORMATION: s.model.expandedText = TextArg(l); return true;
        case TDE_FOOTER: s.model.footer = TextArg(l); return true;
        case TDE_MAIN_INSTRUCTION: s.model.instruction = TextArg(l); return true;
        default: return false;
      }
    default: return false;
  }
}

LRESULT DialogProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  LiveTaskDialog* d = DialogOf(hwnd);
  if (!d) return DefWindowProcW(hwnd, msg, w, l);
  switch (msg) {
    case TDM_CLICK_BUTTON:
    case WM_COMMAND:
      // WM_COMMAND carries the control id in the low word and a notification code in the high
      // word, so only the low word names the button. A disabled button's press is dropped before
      // the callback hears of it.
      if (!d->state.disabledButtons.count(LOWORD(w))) d->Click(LOWORD(w));
      return 0;
    case WM_CLOSE:
      // Closing is the cancel answer, for a dialog that can be cancelled.
      if (d->state.model.cancelButton != 0) d->Click(d->state.model.cancelButton);
      // Returning without DefWindowProcW matters: its default for WM_CLOSE destroys the window,
      // which RunLiveTaskDialog still needs until its loop has ended.
      return 0;
    case WM_TIMER:
      if (w == kCallbackTimer) {
        d->timerElapsed += kTimerPeriodMs;
        d->Notify(TDN_TIMER, d->timerElapsed, 0);
      }
      return 0;
    default:
      if (Apply(*d, msg, w, l)) {
        d->Publish(LiveDialogState::Phase::Changed);
        return 0;
      }
      return DefWindowProcW(hwnd, msg, w, l);
  }
}

bool RegisterClasses() {
  for (auto [name, proc] : {std::pair{kDialogClass, &DialogProc}, std::pair{kTaskDialogButtonClass, &ButtonProc}}) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    // The classes outlive a dialog, so from the second dialog on the names exist already; that
    // counts as success.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  }
  return true;
}

HWND CreateDialogWindows(LiveTaskDialog& d) {
  HWND hwnd = CreateWindowExW(0, kDialogClass, d.state.model.caption.c_str(), WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, d.config->hwndParent, nullptr, d.config->hInstance, nullptr);
  if (!hwnd) return nullptr;
  // Attached only after creation, so messages sent during CreateWindowExW take the default path
  // and publish nothing.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&d));
  for (const DialogButton& b : d.state.model.buttons) {
    // For a child window the menu argument is its control id, which ButtonProc reads back through
    // GWLP_ID.
    HWND button = CreateWindowExW(0, kTaskDialogButtonClass, b.text.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), d.config->hInstance, nullptr);
    if (!button) {
      DestroyWindow(hwnd);
      return nullptr;
    }
    SetWindowLongPtrW(button, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&d));
  }
  return hwnd;
}

}  // namespace

bool IsLiveTaskDialog(const TASKDIALOGCONFIG& config) {
  return config.pfCallback != nullptr && (config.dwFlags & (TDF_SHOW_PROGRESS_BAR | TDF_SHOW_MARQUEE_PROGRESS_BAR));
}

HRESULT RunLiveTaskDialog(const TASKDIALOGCONFIG& config, DialogModel model, int* button) {
  LiveTaskDialog d;
  d.config = &config;
  d.presenter = CurrentPresenter();
  d.state.model = std::move(model);
  d.state.marquee = (config.dwFlags & TDF_SHOW_MARQUEE_PROGRESS_BAR) != 0;
  if (!RegisterClasses()) return E_FAIL;
  HWND hwnd = CreateDialogWindows(d);
  if (!hwnd) return E_FAIL;
  // Must be set before the first Notify and Publish, which hand this handle to the callback and
  // post presses to it.
  d.state.dialog = hwnd;
  d.Notify(TDN_DIALOG_CONSTRUCTED, 0, 0);
  d.Publish(LiveDialogState::Phase::Opened);
  d.Notify(TDN_CREATED, 0, 0);
  if (config.dwFlags & TDF_CALLBACK_TIMER) SetTimer(hwnd, kCallbackTimer, kTimerPeriodMs, nullptr);
  MSG msg;
  while (!d.ended) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // 0 is WM_QUIT and -1 an error; both leave the loop without asking the callback through
    // TDN_BUTTON_CLICKED.
    if (got <= 0) {
      // WM_QUIT ends the dialog as closing it would, and stays for the thread's own loop.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      if (!d.ended) d.state.endedWith = d.state.model.cancelButton != 0 ? d.state.model.cancelButton
                                                                       : d.state.model.defaultButton;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  KillTimer(hwnd, kCallbackTimer);
  d.Notify(TDN_DESTROYED, 0, 0);
  d.Publish(LiveDialogState::Phase::Closed);
  // Clears the pointers in the dialog and its buttons, so that messages sent by DestroyWindow no
  // longer reach d.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  for (HWND child = FindWindowExW(hwnd, nullptr, kTaskDialogButtonClass, nullptr); child;
       child = FindWindowExW(hwnd, child, kTaskDialogButtonClass, nullptr))
    SetWindowLongPtrW(child, GWLP_USERDATA, 0);
  DestroyWindow(hwnd);
  if (button) *button = d.state.endedWith;
  return S_OK;
}

}  // namespace zel::ui
