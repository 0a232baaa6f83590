// The Find-Me alert's worker: its hidden window on its own thread, the timers that re-send
// the alert or register again, every call into the low-energy library, and the dialog
// updates it sends to the dialog thread.
#include <cstddef>
#include <cstring>
#include <mutex>

#include "core/package_library_path.h"
#include "core/resource_module.h"
#include "desktop/alert_dlg.h"
#include "desktop/alert_dlg_table.h"
#include "desktop/alert_texts.h"
#include "desktop/alert_trace.h"
#include "package/le_api/le_api.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/bth_records.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait_codes.h"
#include "platform/module/module.h"
#include "platform/registry/registry.h"
#include "platform/ui/task_dialog_messages.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "platform/window/window_appearance.h"
#include "stack/ms_conversions.h"

namespace {
constexpr GUID kImmediateAlertService = {0x00001802, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
constexpr GUID kAlertLevelCharacteristic = {0x00002A06, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
constexpr WCHAR kGeneralKey[] = u"Software\\Veltrix\\BTConfig\\General";

// The low-energy library, loaded on first use and kept for the life of the process.
HMODULE LeLibrary(DWORD* error) {
  static std::mutex lock;
  static HMODULE library = nullptr;
  std::lock_guard<std::mutex> hold(lock);
  if (!library) {
    const PackageLibraryPath path = FindPackageLibrary(ZEL_LE_LIBRARY_FILE, PackageFolder::InstallDir);
    library = LoadLibraryW(path.path.c_str());
    if (!library) *error = GetLastError();
  }
  return library;
}

template <class Function>
Function Export(const char* name) {
  DWORD unused = 0;
  HMODULE library = LeLibrary(&unused);
  return library ? reinterpret_cast<Function>(GetProcAddress(library, name)) : nullptr;
}

HWND FirstButton(HWND dialog) { return FindWindowExW(dialog, nullptr, kTaskDialogButtonClass, nullptr); }
}  // namespace

BYTE ReadRegistry_AlertLevel(BYTE bDefault) {
  HKEY hKey = nullptr;
  const LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, kGeneralKey, 0, KEY_READ, &hKey);
  if (rc != ERROR_SUCCESS) {
    AlertTraceError("ReadRegistry_AlertLevel RegOpenKeyEx is failed 0x%x", static_cast<unsigned>(rc));
    return bDefault;
  }
  DWORD value = 0;
  DWORD type = REG_NONE;
  DWORD cb = sizeof value;
  const LSTATUS read = RegQueryValueExW(hKey, u"FindMeAlertLevel", nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb);
  RegCloseKey(hKey);
  if (read != ERROR_SUCCESS || type != REG_DWORD || cb != sizeof value) return bDefault;
  return static_cast<BYTE>(value & 0xFF);
}

BOOL CAlertDlg::CreateThreadAndAuxWindow(HWND hDlg, LPCWSTR szAddress) {
  static const char* const kFn = "CAlertDlg::CreateThreadAndAuxWindow";
  (void)hDlg;
  (void)szAddress;
  m_hWindowReadyEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_hStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!m_hWindowReadyEvent || !m_hStopEvent) {
    AlertTraceError("%s CreateEvent is failed err=%d", kFn, static_cast<int>(GetLastError()));
    if (m_hWindowReadyEvent) CloseHandle(m_hWindowReadyEvent);
    if (m_hStopEvent) CloseHandle(m_hStopEvent);
    m_hWindowReadyEvent = m_hStopEvent = nullptr;
    return FALSE;
  }
  m_hThreadLE = CreateThread(nullptr, 0, &CAlertDlg::ThreadProcLE, this, 0, nullptr);
  BOOL ok = FALSE;
  if (!m_hThreadLE) {
    AlertTraceError("%s CreateThread is failed err=%d", kFn, static_cast<int>(GetLastError()));
  } else if (WaitForSingleObject(m_hWindowReadyEvent, ALERT_WORKER_WINDOW_WAIT_MS) != WAIT_OBJECT_0) {
    AlertTraceError("%s WaitForSingleObject is timeout", kFn);
    TerminateThread(m_hThreadLE, 0);
    m_fWorkerAbandoned = true;
    CloseHandle(m_hThreadLE);
    m_hThreadLE = nullptr;
  } else {
    ok = m_hAuxWnd.load() != nullptr;
  }
  CloseHandle(m_hWindowReadyEvent);
  m_hWindowReadyEvent = nullptr;
  if (!m_hThreadLE) {
    CloseHandle(m_hStopEvent);
    m_hStopEvent = nullptr;
  }
  return ok;
}

BOOL CAlertDlg::CreateAuxWindow(LPCWSTR szAddress) {
  static const char* const kFn = "CAlertDlg::CreateAuxWindow";
  HINSTANCE instance = GetAppsInstanceHandle();
  if (!instance) {
    AlertTraceError("%s: AfxGetInstanceHandle failed. err=%d", kFn, static_cast<int>(GetLastError()));
    return FALSE;
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &CAlertDlg::AuxWindowProc;
  wc.hInstance = instance;
  wc.hbrBackground = SystemColorBrush(COLOR_WINDOW);
  wc.lpszClassName = ZEL_FIND_DEVICE_DATA_CLASS;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    AlertTraceError("%s: RegisterClassEx failed. err=%d", kFn, static_cast<int>(GetLastError()));
    return FALSE;
  }
  HWND hwnd = CreateWindowExW(0, ZEL_FIND_DEVICE_DATA_CLASS, szAddress, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (!hwnd) {
    AlertTraceError("%s: CreateWindow failed. err=%d", kFn, static_cast<int>(GetLastError()));
    return FALSE;
  }
  SetLastError(0);
  if (!SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this)) && GetLastError() != 0) {
    AlertTraceError("%s: SetWindowLongPtr failed. err=%d", kFn, static_cast<int>(GetLastError()));
    DestroyWindow(hwnd);
    return FALSE;
  }
  m_hAuxWnd = hwnd;
  return TRUE;
}

DWORD CAlertDlg::ThreadProcLE(LPVOID parameter) {
  auto* self = static_cast<CAlertDlg*>(parameter);
  const WString address = AlertAddressText(self->m_bda);
  HANDLE stop = self->m_hStopEvent;
  self->CreateAuxWindow(address.c_str());
  SetEvent(self->m_hWindowReadyEvent);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    if (WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) break;
  }
  // The stop event can end the loop after another message, before the posted WM_CLOSE: the
  // window still goes here, on its own thread, so that No Alert is written and the tag released.
  if (HWND window = self->m_hAuxWnd.load()) DestroyWindow(window);
  return 0;
}

BOOL CAlertDlg::CloseThreadAndAuxWindow() {
  static const char* const kFn = "CAlertDlg::CloseThreadAndAuxWindow";
  std::lock_guard<std::recursive_mutex> hold(AlertLock());
  RemoveAlertDialog(this);
  if (!m_hThreadLE) {
    AlertTrace("%s already close", kFn);
    return FALSE;
  }
  SetEvent(m_hStopEvent);
  PostMessageW(m_hAuxWnd.load(), WM_CLOSE, 0, 0);
  PostThreadMessageW(GetThreadId(m_hThreadLE), WM_NULL, 0, 0);
  // The worker may be sending this thread a dialog update: keep answering sent messages.
  const ULONGLONG deadline = GetTickCount64() + ALERT_WORKER_STOP_WAIT_MS;
  bool ended = false;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    const DWORD r = MsgWaitForMultipleObjects(1, &m_hThreadLE, FALSE, left, QS_SENDMESSAGE);
    if (r == WAIT_OBJECT_0) {
      ended = true;
      break;
    }
    if (r != WAIT_OBJECT_0 + 1) break;
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
  if (!ended) {
    AlertTraceError("%s WAIT_TIMEOUT we are terminating this thread", kFn);
    TerminateThread(m_hThreadLE, 0);
    m_fWorkerAbandoned = true;
  }
  CloseHandle(m_hThreadLE);
  m_hThreadLE = nullptr;
  CloseHandle(m_hStopEvent);
  m_hStopEvent = nullptr;
  return TRUE;
}

LRESULT CAlertDlg::AuxWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CAlertDlg*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) {
    AlertTrace("%s GWLP_USERDATA is empty hwnd 0x%x message %d wParam 0x%x", "CAlertDlg::AuxWindowProc",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(hwnd)), static_cast<int>(msg),
               static_cast<unsigned>(wParam));
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  self->AuxWindowProcInside(hwnd, msg, wParam, lParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CAlertDlg::AuxWindowProcInside(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static const char* const kFn = "CAlertDlg::AuxWindowProcInside";
  switch (msg) {
    case WM_ALERT_INITIALIZE:
      if (Action_StartAlert(m_bda) != 0) {
        DisplayCannotConnect();
        ArmTimer(ID_TIMER_RETRY_CONNECT, ALERT_RETRY_SHORT_MS);
      }
      break;
    case WM_ALERT_ON_CALLBACK:
      if (wParam) {
        DisplayConnected();
        KillTimer(hwnd, ID_TIMER_RETRY_CONNECT);
        AlertState = 1;
        ArmTimer(ID_TIMER_RETRY_ALERT, Action_SendAlert(m_bda, TRUE) != 0 ? ALERT_RETRY_SHORT_MS : ALERT_RETRY_ALERT_MS);
      } else {
        DisplayCannotConnect();
        AlertState = 0;
        ArmTimer(ID_TIMER_RETRY_CONNECT, ALERT_RETRY_SHORT_MS);
      }
      break;
    case WM_TIMER:
      if (wParam == ID_TIMER_RETRY_ALERT) {
        KillTimer(hwnd, ID_TIMER_RETRY_ALERT);
        const DWORD rc = Action_SendAlert(m_bda, TRUE);
        if (rc == 0) {
          DisplayConnected();
          ArmTimer(ID_TIMER_RETRY_ALERT, ALERT_RETRY_ALERT_MS);
        } else if (rc == ZEL_GATT_NOT_CONNECTED) {
          Action_AlertCancel(m_bda);
          DisplayCannotConnect();
          ArmTimer(ID_TIMER_RETRY_CONNECT, ALERT_RETRY_SHORT_MS);
        } else {
          DisplayRetryConnect();
          ArmTimer(ID_TIMER_RETRY_ALERT, ALERT_RETRY_SHORT_MS);
        }
      } else if (wParam == ID_TIMER_RETRY_CONNECT) {
        KillTimer(hwnd, ID_TIMER_RETRY_CONNECT);
        DisplayRetryConnect();
        if (Action_StartAlert(m_bda) != 0) {
          DisplayCannotConnect();
          ArmTimer(ID_TIMER_RETRY_CONNECT, ALERT_RETRY_SHORT_MS);
        }
      }
      break;
    case WM_DESTROY:
      Action_SendAlert(m_bda, FALSE);
      Action_AlertCancel(m_bda);
      m_hAuxWnd = nullptr;
      break;
    case WM_DEVICECHANGE: {
      const auto* header = reinterpret_cast<const DEV_BROADCAST_HANDLE*>(lParam);
      DEV_BROADCAST_HANDLE fixed{};
      if (wParam == DBT_CUSTOMEVENT && header != nullptr) std::memcpy(&fixed, header, offsetof(DEV_BROADCAST_HANDLE, dbch_data));
      if (wParam == DBT_CUSTOMEVENT && header != nullptr && fixed.dbch_devicetype == DBT_DEVTYP_HANDLE &&
          fixed.dbch_eventguid == GUID_BLUETOOTH_HCI_EVENT &&
          fixed.dbch_size >= offsetof(DEV_BROADCAST_HANDLE, dbch_data) + sizeof(BTH_HCI_EVENT_INFO)) {
        BTH_HCI_EVENT_INFO info;
        std::memcpy(&info, reinterpret_cast<const BYTE*>(header) + offsetof(DEV_BROADCAST_HANDLE, dbch_data), sizeof info);
        AlertTrace("%s WM_DEVICECHANGE :HCI_EVENT addr=%I64x connectionType=%d connected=%d", kFn,
                   static_cast<ULONGLONG>(info.bthAddress), static_cast<int>(info.connectionType),
                   static_cast<int>(info.connected));
      }
      break;
    }
    default:
      AlertTrace("%s unhandled message %d wParam 0x%x", kFn, static_cast<int>(msg), static_cast<unsigned>(wParam));
      break;
  }
  return 0;
}

void CAlertDlg::ArmTimer(UINT_PTR id, UINT elapseMs) {
  const HWND hwnd = m_hAuxWnd.load();
  if (elapseMs < 1 || !hwnd) {
    if (hwnd) KillTimer(hwnd, id);
    return;
  }
  SetTimer(hwnd, id, elapseMs, nullptr);
}

DWORD CAlertDlg::Action_StartAlert(const BYTE* bda) {
  static const char* const kFn = "CAlertDlg::Action_StartAlert";
  if (AlertState != 0) {
    AlertTrace("%s already alerting", kFn);
    return 0;
  }
  DWORD error = 0;
  if (!LeLibrary(&error)) {
    AlertTraceError("%s LoadLibrary Error = %d", kFn, static_cast<int>(error));
    return ERROR_DLL_NOT_FOUND;
  }
  if (m_hReg == ZEL_GATT_NO_REGISTRATION) {
    auto reg = Export<PFN_ZelGattRegister>(ZEL_GATT_REGISTER_EXPORT);
    if (!reg) {
      AlertTraceError("%s Bad Library Error = %d", kFn, static_cast<int>(GetLastError()));
      Action_AlertCancel(bda);
      return ERROR_INVALID_DLL;
    }
    BLUETOOTH_ADDRESS address{};
    BDAToBthAddr(&address, bda);
    const DWORD rc = reg(&address.ullLong, &m_hReg);
    if (rc != 0) {
      AlertTraceError("%s Failed to register err:%d", kFn, static_cast<int>(rc));
      m_hReg = ZEL_GATT_NO_REGISTRATION;
      Action_AlertCancel(bda);
      return rc;
    }
  }
  ArmTimer(ID_TIMER_RETRY_ALERT, 1);
  return 0;
}

DWORD CAlertDlg::Action_SendAlert(const BYTE* bda, BOOL fHigh) {
  auto write = Export<PFN_ZelGattWriteCharacteristic>(ZEL_GATT_WRITE_CHARACTERISTIC_EXPORT);
  if (!write) {
    AlertTraceError("%s Bad Library Error = %d", "CAlertDlg::Action_SendAlert", static_cast<int>(GetLastError()));
    return ERROR_INVALID_DLL;
  }
  ZEL_GATT_VALUE value{};
  value.usLength = 1;
  value.data[0] = fHigh ? ReadRegistry_AlertLevel(ALERT_LEVEL_HIGH) : ALERT_LEVEL_NONE;
  BLUETOOTH_ADDRESS address{};
  BDAToBthAddr(&address, bda);
  return write(m_hReg, &address.ullLong, &kImmediateAlertService, 0, &kAlertLevelCharacteristic, 0, 1, &value);
}

DWORD CAlertDlg::Action_AlertCancel(const BYTE* bda) {
  (void)bda;
  AlertState = 0;
  DWORD unused = 0;
  if (m_hReg != ZEL_GATT_NO_REGISTRATION && LeLibrary(&unused)) {
    auto deregister = Export<PFN_ZelGattDeregister>(ZEL_GATT_DEREGISTER_EXPORT);
    if (!deregister) {
      AlertTraceError("%s Bad Library Error = %d", "CAlertDlg::Action_AlertCancel", static_cast<int>(GetLastError()));
      return 0;
    }
    deregister(m_hReg);
    m_hReg = ZEL_GATT_NO_REGISTRATION;
  }
  return 0;
}

void CAlertDlg::UpdateDialog(int state, bool marquee, int position, const WString& button, const WString& instruction) {
  const HWND dialog = m_hWnd.load();
  if (!dialog) return;
  m_nDisplayState = state;
  if (marquee) {
    SendMessageW(dialog, TDM_SET_MARQUEE_PROGRESS_BAR, TRUE, 0);
    SendMessageW(dialog, TDM_SET_PROGRESS_BAR_MARQUEE, TRUE, 0);
    SendMessageW(dialog, TDM_ENABLE_BUTTON, ALERT_BUTTON_ID, TRUE);
  } else {
    SendMessageW(dialog, TDM_SET_PROGRESS_BAR_MARQUEE, FALSE, 0);
    SendMessageW(dialog, TDM_SET_MARQUEE_PROGRESS_BAR, FALSE, 0);
    SendMessageW(dialog, TDM_SET_PROGRESS_BAR_RANGE, 0, MAKELONG(0, 1));
    SendMessageW(dialog, TDM_SET_PROGRESS_BAR_POS, static_cast<WPARAM>(position), 0);
  }
  if (HWND b = FirstButton(dialog)) SendMessageW(b, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(button.c_str()));
  const WString text = FormatAlertText(instruction, m_strDeviceName);
  SendMessageW(dialog, TDM_UPDATE_ELEMENT_TEXT, TDE_MAIN_INSTRUCTION, reinterpret_cast<LPARAM>(text.c_str()));
}

void CAlertDlg::DisplayRetryConnect() {
  const AlertTexts& texts = LoadAlertTexts();
  UpdateDialog(ALERT_DISPLAY_TRYING, true, 0, texts.cancel, texts.trying);
}

void CAlertDlg::DisplayConnected() {
  if (!m_hWnd.load()) return;
  const AlertDeviceRecord record = ReadAlertDeviceRecord(m_bda);
  if (!record.name.empty()) m_strDeviceName = record.name;
  const AlertTexts& texts = LoadAlertTexts();
  UpdateDialog(ALERT_DISPLAY_CONNECTED, false, 1, texts.done, texts.connected);
}

void CAlertDlg::DisplayCannotConnect() {
  const AlertTexts& texts = LoadAlertTexts();
  UpdateDialog(ALERT_DISPLAY_CANNOT_CONNECT, false, 0, texts.close, texts.cannotConnect);
}
