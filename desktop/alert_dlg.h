// The Find-Me alert: a task dialog on its own thread shows the progress while a hidden worker
// window on a second thread registers with the low-energy tag, writes the Immediate Alert
// level and re-sends it every 10 s; closing the dialog writes No Alert and releases the tag.
// One alert per device, at most kMaxAlertDialogs at once in the process.
#pragma once

#include <atomic>
#include <memory>

#include "platform/base/win_types.h"
#include "platform/window/device_notification.h"
#include "platform/window/messages.h"

inline constexpr UINT WM_ALERT_INITIALIZE = WM_USER + 1;
inline constexpr UINT WM_ALERT_ON_CALLBACK = WM_USER + 2;  // wParam non-zero: connected
inline constexpr UINT_PTR ID_TIMER_RETRY_ALERT = 256;
inline constexpr UINT_PTR ID_TIMER_RETRY_CONNECT = 257;
inline constexpr UINT ALERT_RETRY_ALERT_MS = 10000;
inline constexpr UINT ALERT_RETRY_SHORT_MS = 2000;
inline constexpr DWORD ALERT_START_WAIT_MS = 5000;
inline constexpr DWORD ALERT_WORKER_WINDOW_WAIT_MS = 5000;
inline constexpr DWORD ALERT_WORKER_STOP_WAIT_MS = 1000;
inline constexpr DWORD ALERT_CLOSE_WAIT_MS = 5000;
inline constexpr int ALERT_BUTTON_ID = 1001;
inline constexpr int kMaxAlertDialogs = 20;

inline constexpr int ALERT_DISPLAY_CANNOT_CONNECT = 0;
inline constexpr int ALERT_DISPLAY_TRYING = 1;
inline constexpr int ALERT_DISPLAY_CONNECTED = 2;

inline constexpr BYTE ALERT_LEVEL_NONE = 0;
inline constexpr BYTE ALERT_LEVEL_MILD = 1;
inline constexpr BYTE ALERT_LEVEL_HIGH = 2;

inline constexpr WCHAR ZEL_FIND_DEVICE_DATA_CLASS[] = u"ZEL_FIND_DEVICE_DATA";
inline constexpr WCHAR ZEL_FIND2_CLASS[] = u"ZEL_FIND2";
inline constexpr WCHAR ZEL_FIND2_TEXT[] = u"FILETRANSFER_WND_NAME";

// What Start and the dialog thread share until the dialog is up: the start event, the
// dialog window, and whether the worker started. Start keeps its own reference, so it never
// reads the instance once the dialog thread may have freed it.
struct AlertStartHandshake;

class CAlertDlg {
 public:
  CAlertDlg();
  ~CAlertDlg();
  CAlertDlg(const CAlertDlg&) = delete;
  CAlertDlg& operator=(const CAlertDlg&) = delete;

  // Finds or creates the instance for the six-byte address and starts it; a second Start for
  // the same device brings its dialog to the front.
  static BOOL Start(const BYTE* bda);
  // Ends the dialog thread (up to ALERT_CLOSE_WAIT_MS, then abandons it) and removes the
  // instance from the table.
  void Close();
  // On the dialog thread once the dialog has gone: the instance leaves the table and is
  // deleted (kept, leaked, when its worker had to be abandoned and may still use it).
  void Destroy();
  // Stops the worker: WM_CLOSE to its window (which writes No Alert and deregisters), then up
  // to ALERT_WORKER_STOP_WAIT_MS answering messages sent to this thread meanwhile. False when
  // there was no worker.
  BOOL CloseThreadAndAuxWindow();
  BOOL CreateThreadAndAuxWindow(HWND hDlg, LPCWSTR szAddress);
  BOOL CreateAuxWindow(LPCWSTR szAddress);
  static DWORD ThreadProc(LPVOID parameter);
  static DWORD ThreadProcLE(LPVOID parameter);
  static HRESULT TaskDialogCallbackProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LONG_PTR refData);
  static LRESULT AuxWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT AuxWindowProcInside(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  DWORD Action_StartAlert(const BYTE* bda);
  DWORD Action_SendAlert(const BYTE* bda, BOOL fHigh);
  DWORD Action_AlertCancel(const BYTE* bda);
  void DisplayRetryConnect();
  void DisplayConnected();
  void DisplayCannotConnect();
  // The low-energy library's connection callback: refData = the instance, address = the
  // 64-bit Bluetooth address.
  static void OnGattConnectCallback(void* refData, const ULONGLONG* address, BOOL connected);

  std::atomic<int> m_nDisplayState{ALERT_DISPLAY_TRYING};
  std::atomic<HWND> m_hWnd{nullptr};
  std::shared_ptr<AlertStartHandshake> m_start;
  HANDLE m_hThread = nullptr;
  WString m_strDeviceName;
  std::atomic<HWND> m_hAuxWnd{nullptr};
  HWND m_hAux2Wnd = nullptr;
  HDEVNOTIFY m_hDevNotify;
  HANDLE m_hWindowReadyEvent = nullptr;
  HANDLE m_hStopEvent = nullptr;
  HANDLE m_hThreadLE = nullptr;
  ULONGLONG m_hReg;
  BYTE m_bda[6] = {};
  std::atomic<DWORD> AlertState{0};
  // The worker was abandoned after its stop time-out: it may still use the instance.
  bool m_fWorkerAbandoned = false;

 private:
  void ArmTimer(UINT_PTR id, UINT elapseMs);
  void UpdateDialog(int state, bool marquee, int position, const WString& button, const WString& instruction);
};

// Process-wide state, for tests and the command line.
// The instances in the table now (entries below the high-water count that are not empty).
int AlertDialogCount();
// The high-water count of the table.
int AlertDialogHighWater();
CAlertDlg* FindAlertDialog(const BYTE* bda);

// 0 when the alert started, 1 when it did not.
DWORD StartFindMeAlert(const BYTE* bda);

// The level byte of HKCU "Software\Veltrix\BTConfig\General" "FindMeAlertLevel" (its lowest
// byte, unchecked), or the default.
BYTE ReadRegistry_AlertLevel(BYTE bDefault);

// A window-enumeration callback: search points at an AlertWindowSearch.
struct AlertWindowSearch {
  LPCWSTR szText = nullptr;
  HWND hFound = nullptr;
};
BOOL fnEnumFindDeviceWnd(HWND hwnd, LPARAM search);
LONG AlertEnumCalls();

// The second window: closes the dialog in its user data when the stack server goes down or
// comes back.
HWND Aux2_CreateWnd(HWND hDlg);
LRESULT Aux2_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
