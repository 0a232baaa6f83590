// The Find-Me alert's life on the caller's thread (Start, Close) and on the dialog thread
// (the task dialog, its callback, the second window, Destroy).
#include "desktop/alert_dlg.h"

#include <cstring>

#include "desktop/alert_dlg_table.h"
#include "desktop/alert_texts.h"
#include "desktop/alert_trace.h"
#include "desktop/icon_location_split.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/radio_interface_class.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait_codes.h"
#include "platform/module/icon.h"
#include "platform/module/module.h"
#include "platform/module/resource_id.h"
#include "platform/ui/task_dialog.h"
#include "platform/ui/task_dialog_messages.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "platform/window/window_appearance.h"
#include "platform/window/window_position.h"
#include "core/resource_module.h"
#include "stack/ms_conversions.h"

struct AlertStartHandshake {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<HWND> dialog{nullptr};
  std::atomic<bool> dialogCreated{false};
  std::atomic<bool> workerStarted{false};
  std::atomic<HWND> workerWindow{nullptr};
  // Set under the alert lock by a failing Start, which then owns the dialog-thread handle.
  bool startKeepsThread = false;
  ~AlertStartHandshake() {
    if (event) CloseHandle(event);
  }
};

namespace {
constexpr TASKDIALOG_FLAGS kAlertDialogFlags =
    TDF_USE_HICON_MAIN | TDF_ALLOW_DIALOG_CANCELLATION | TDF_SHOW_MARQUEE_PROGRESS_BAR | TDF_CALLBACK_TIMER;
static_assert(kAlertDialogFlags == 0x0C0A);

std::atomic<LONG> g_nEnumCalls{0};

UINT StackDownMessage() {
  static const UINT id = RegisterWindowMessageA("WM_Stackserver_Down");
  return id;
}
UINT StackResumeMessage() {
  static const UINT id = RegisterWindowMessageA("WM_Stackserver_Resume");
  return id;
}

// Waits for the thread; past the time-out it is abandoned (traced). True when it ended.
bool WaitThreadOrAbandon(HANDLE thread, DWORD ms, const char* timeoutTrace) {
  if (WaitForSingleObject(thread, ms) == WAIT_OBJECT_0) return true;
  AlertTraceError("%s", timeoutTrace);
  TerminateThread(thread, 0);
  return false;
}
}  // namespace

CAlertDlg::CAlertDlg()
    : m_hDevNotify(reinterpret_cast<HDEVNOTIFY>(~uintptr_t{0})), m_hReg(~0ull) {
  std::lock_guard<std::recursive_mutex> hold(AlertLock());
  LoadAlertTexts();
}

CAlertDlg::~CAlertDlg() = default;

BOOL CAlertDlg::Start(const BYTE* bda) {
  static const char* const kFn = "CAlertDlg::Start";
  if (bda == nullptr) return FALSE;
  StackDownMessage();
  StackResumeMessage();
  CAlertDlg* dialog = nullptr;
  {
    std::lock_guard<std::recursive_mutex> hold(AlertLock());
    if (CAlertDlg* running = FindAlertDialog(bda)) {
      const HWND hwnd = running->m_hWnd.load();
      if (IsWindow(hwnd)) {
        SetForegroundWindow(hwnd);
        return TRUE;
      }
      AlertTraceError("%s pAlertDlg->m_hWnd 0x%x is not windows", kFn, static_cast<unsigned>(reinterpret_cast<uintptr_t>(hwnd)));
      return FALSE;
    }
    dialog = new CAlertDlg();
    if (!InsertAlertDialog(dialog)) {
      delete dialog;
      AlertTraceError("%s buffer is not enough to creating", kFn);
      return FALSE;
    }
  }
  std::memcpy(dialog->m_bda, bda, sizeof dialog->m_bda);
  auto start = std::make_shared<AlertStartHandshake>();
  dialog->m_start = start;
  HANDLE thread = start->event ? CreateThread(nullptr, 0, &CAlertDlg::ThreadProc, dialog, CREATE_SUSPENDED, nullptr)
                               : nullptr;
  if (thread == nullptr) {
    AlertTraceError("CAlertDlg::Start is failed (%x)", static_cast<unsigned>(GetLastError()));
    std::lock_guard<std::recursive_mutex> hold(AlertLock());
    RemoveAlertDialog(dialog);
    delete dialog;
    return FALSE;
  }
  dialog->m_hThread = thread;
  ResumeThread(thread);
  // From here the dialog thread may free the instance at any time; only `start` and
  // `thread` are used.
  const DWORD wait = WaitForSingleObject(start->event, ALERT_START_WAIT_MS);
  if (wait == WAIT_OBJECT_0 && start->workerStarted.load()) {
    if (!PostMessageW(start->workerWindow.load(), WM_ALERT_INITIALIZE, 0, 0)) AlertTraceError("%s PostMessage is failed", kFn);
    return TRUE;
  }
  AlertTraceError("CAlertDlg::Start is failed (%x)", static_cast<unsigned>(wait));
  {
    std::lock_guard<std::recursive_mutex> hold(AlertLock());
    start->startKeepsThread = true;
  }
  if (HWND hwnd = start->dialog.load()) PostMessageW(hwnd, WM_CLOSE, 0, 0);
  const bool ended = WaitThreadOrAbandon(thread, ALERT_CLOSE_WAIT_MS, "CAlertDlg::Close WAIT_TIMEOUT ");
  CloseHandle(thread);
  std::lock_guard<std::recursive_mutex> hold(AlertLock());
  // No dialog means no Destroy: the instance is still ours (unless its thread was abandoned).
  if (!start->dialogCreated.load() && ended && RemoveAlertDialog(dialog)) delete dialog;
  return FALSE;
}

void CAlertDlg::Close() {
  if (HWND hwnd = m_hWnd.load()) PostMessageW(hwnd, WM_CLOSE, 0, 0);
  HANDLE thread = m_hThread;
  m_hThread = nullptr;
  if (thread) {
    WaitThreadOrAbandon(thread, ALERT_CLOSE_WAIT_MS, "CAlertDlg::Close WAIT_TIMEOUT ");
    CloseHandle(thread);
  }
  std::lock_guard<std::recursive_mutex> hold(AlertLock());
  RemoveAlertDialog(this);
}

void CAlertDlg::Destroy() {
  m_hWnd = nullptr;
  bool keep = false;
  {
    std::lock_guard<std::recursive_mutex> hold(AlertLock());
    if (m_hThread && !(m_start && m_start->startKeepsThread)) CloseHandle(m_hThread);
    m_hThread = nullptr;
    RemoveAlertDialog(this);
    keep = m_fWorkerAbandoned;
  }
  if (!keep) delete this;
}

DWORD CAlertDlg::ThreadProc(LPVOID parameter) {
  auto* self = static_cast<CAlertDlg*>(parameter);
  const std::shared_ptr<AlertStartHandshake> start = self->m_start;
  const AlertDeviceRecord record = ReadAlertDeviceRecord(self->m_bda);
  self->m_strDeviceName = record.name;
  const AlertTexts& texts = LoadAlertTexts();
  const WString instruction = FormatAlertText(texts.trying, self->m_strDeviceName);
  const TASKDIALOG_BUTTON button{ALERT_BUTTON_ID, texts.cancel.c_str()};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hInstance = GetAppsInstanceHandle();
  config.dwFlags = kAlertDialogFlags;
  config.pszWindowTitle = texts.title.c_str();
  config.pszMainInstruction = instruction.c_str();
  config.cButtons = 1;
  config.pButtons = &button;
  config.pfCallback = &CAlertDlg::TaskDialogCallbackProc;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(self);
  HMODULE iconLibrary = nullptr;
  if (!record.iconPath.empty()) {
    const zel::desktop::IconLocation icon = zel::desktop::SplitIconLocation(record.iconPath);
    iconLibrary = LoadLibraryW(icon.path.c_str());
    if (iconLibrary && icon.index > 0 && icon.index <= 0xFFFF)
      config.hMainIcon = LoadIconW(iconLibrary, MAKEINTRESOURCEW(static_cast<WORD>(icon.index)));
  }
  int pressed = 0;
  const HRESULT hr = TaskDialogIndirect(&config, &pressed, nullptr, nullptr);
  // The instance is gone once the dialog was created (Destroy ran on TDN_DESTROYED).
  if (hr != S_OK || !start->dialogCreated.load()) {
    AlertTraceError("CAlertDlg::ThreadProc TaskDialogIndirect failed 0x%x", static_cast<unsigned>(hr));
    SetEvent(start->event);
  }
  if (iconLibrary) FreeLibrary(iconLibrary);
  return 0;
}

HRESULT CAlertDlg::TaskDialogCallbackProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LONG_PTR refData) {
  static const char* const kFn = "CAlertDlg::TaskDialogCallbackProc";
  auto* self = reinterpret_cast<CAlertDlg*>(refData);
  switch (msg) {
    case TDN_CREATED: {
      SendMessageW(hwnd, TDM_SET_MARQUEE_PROGRESS_BAR, TRUE, 0);
      SendMessageW(hwnd, TDM_SET_PROGRESS_BAR_MARQUEE, TRUE, 0);
      SendMessageW(hwnd, TDM_ENABLE_BUTTON, ALERT_BUTTON_ID, TRUE);
      self->m_hWnd = hwnd;
      const std::shared_ptr<AlertStartHandshake> start = self->m_start;
      start->dialog = hwnd;
      start->dialogCreated = true;
      SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
      const WString address = AlertAddressText(self->m_bda);
      if (self->CreateThreadAndAuxWindow(hwnd, address.c_str())) {
        self->m_hAux2Wnd = Aux2_CreateWnd(hwnd);
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = GUID_BTHPORT_DEVICE_INTERFACE;
        if (HDEVNOTIFY n = RegisterDeviceNotificationW(self->m_hAuxWnd.load(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE))
          self->m_hDevNotify = n;
        start->workerWindow = self->m_hAuxWnd.load();
        start->workerStarted = true;
      }
      SetEvent(start->event);
      break;
    }
    case TDN_BUTTON_CLICKED:
      AlertTrace("%s button %d clicked", kFn, static_cast<int>(wParam));
      break;
    case TDN_TIMER:
    case TDN_DIALOG_CONSTRUCTED:
      break;
    case TDN_DESTROYED:
      // m_hWnd goes first: a worker about to update the dialog then leaves it alone.
      self->m_hWnd = nullptr;
      if (self->m_hDevNotify != reinterpret_cast<HDEVNOTIFY>(~uintptr_t{0})) {
        UnregisterDeviceNotification(self->m_hDevNotify);
        self->m_hDevNotify = reinterpret_cast<HDEVNOTIFY>(~uintptr_t{0});
      }
      if (self->m_hAux2Wnd) SendMessageW(self->m_hAux2Wnd, WM_CLOSE, 0, 0);
      self->m_hAux2Wnd = nullptr;
      self->CloseThreadAndAuxWindow();
      self->Destroy();
      break;
    default:
      AlertTrace("%s this:0x%x unprocessed notification hwnd 0x%x id:%d w:%p l:%p", kFn,
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(self)),
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(hwnd)), static_cast<int>(msg),
                 reinterpret_cast<void*>(wParam), reinterpret_cast<void*>(lParam));
      break;
  }
  return S_OK;
}

void CAlertDlg::OnGattConnectCallback(void* refData, const ULONGLONG* address, BOOL connected) {
  static const char* const kFn = "CAlertDlg::OnGattConnectCallback";
  std::lock_guard<std::recursive_mutex> hold(AlertLock());
  auto* self = static_cast<CAlertDlg*>(refData);
  if (!IsAlertDialogInTable(self)) {
    AlertTraceError("%s pointer is not valid", kFn);
    return;
  }
  BLUETOOTH_ADDRESS bth{};
  bth.ullLong = address ? *address : 0;
  BYTE bda[6];
  BthAddrToBDA(bda, &bth);
  if (address == nullptr || std::memcmp(bda, self->m_bda, sizeof bda) != 0) {
    BLUETOOTH_ADDRESS expected{};
    BDAToBthAddr(&expected, self->m_bda);
    AlertTraceError("%s wrong BDA = %012I64x, expected bda:%012I64x", kFn, bth.ullLong, expected.ullLong);
    return;
  }
  PostMessageW(self->m_hAuxWnd.load(), WM_ALERT_ON_CALLBACK, connected ? 1 : 0, 0);
}

BOOL fnEnumFindDeviceWnd(HWND hwnd, LPARAM search) {
  const LONG calls = ++g_nEnumCalls;
  auto* s = reinterpret_cast<AlertWindowSearch*>(search);
  if (s == nullptr || s->szText == nullptr) return FALSE;
  WCHAR className[256];
  WCHAR text[256];
  if (GetClassNameW(hwnd, className, 256) > 0 && GetWindowTextW(hwnd, text, 256) > 0 &&
      WString(text) == WString(s->szText)) {
    AlertTrace("fnEnumFindDeviceWnd found after %d calls", static_cast<int>(calls));
    s->hFound = hwnd;
    return FALSE;
  }
  return TRUE;
}

LONG AlertEnumCalls() { return g_nEnumCalls.load(); }

LRESULT Aux2_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == StackDownMessage() || msg == StackResumeMessage()) {
    AlertTrace("%s: stack down or resume message=0x%x", "Aux2_WndProc", msg);
    PostMessageW(reinterpret_cast<HWND>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)), WM_CLOSE, 0, 0);
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND Aux2_CreateWnd(HWND hDlg) {
  static const char* const kFn = "Aux2_CreateWnd";
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &Aux2_WndProc;
  wc.hInstance = GetAppsInstanceHandle();
  wc.hbrBackground = SystemColorBrush(COLOR_WINDOW);
  wc.lpszClassName = ZEL_FIND2_CLASS;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    AlertTraceError("%s: RegisterClassEx failed. err=%d", kFn, static_cast<int>(GetLastError()));
    return nullptr;
  }
  HWND hwnd = CreateWindowExW(0, ZEL_FIND2_CLASS, ZEL_FIND2_TEXT, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, wc.hInstance, nullptr);
  if (!hwnd) {
    AlertTraceError("%s: CreateWindow failed. err=%d", kFn, static_cast<int>(GetLastError()));
    return nullptr;
  }
  SetLastError(0);
  if (!SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hDlg)) && GetLastError() != 0) {
    AlertTraceError("%s: SetWindowLongPtr failed. err=%d", kFn, static_cast<int>(GetLastError()));
    DestroyWindow(hwnd);
    return nullptr;
  }
  return hwnd;
}

DWORD StartFindMeAlert(const BYTE* bda) { return CAlertDlg::Start(bda) ? 0 : 1; }
