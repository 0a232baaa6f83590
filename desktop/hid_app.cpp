// CZelHidApp: keyboard and mouse reports over the L2CAP driver, and the radio's keyboard
// simulation through the radio filter driver.
#include "desktop/hid_app.h"

#include <array>
#include <cstring>
#include <vector>

#include "core/trace.h"
#include "desktop/hid_usage_table.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/l2cap_driver.h"
#include "platform/bluetooth/radio_filter_driver.h"
#include "platform/file/device.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/sync.h"
#include "platform/setupapi/setupapi.h"
#include "platform/window/key_state.h"

namespace {

constexpr BYTE kTransactionInputData = 0xA1;
constexpr BYTE kKeyboardReportId = 1;
constexpr BYTE kMouseReportId = 2;
constexpr DWORD kAmpflCloseSettleMs = 20;
constexpr char kRadioFilterDeviceA[] = "\\\\.\\ZELAMPFL";

// The radio filter handle while keyboard simulation is on; shared by every instance.
std::mutex g_ampflLock;
HANDLE g_hAmpfl = INVALID_HANDLE_VALUE;

bool KeyDown(int virtKey) { return (GetKeyState(virtKey) & 0x8000) != 0; }

// The write request: channel (8 bytes), length (4 bytes), both little-endian, then the data.
void PutLittleEndian(BYTE* out, std::uint64_t value, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<BYTE>(value >> (8 * i));
}

}  // namespace

CZelHidApp::CZelHidApp() {
  m_hCancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_hL2cap = OpenZELL2CAPHandle();
}

CZelHidApp::~CZelHidApp() {
  ZelTrace("CZelHidApp::~CZelHidApp");
  {
    std::lock_guard<std::mutex> hold(m_sendLock);
    m_closing = true;
  }
  if (m_hCancel != nullptr) SetEvent(m_hCancel);
  {
    // A send that was waiting ends on the cancel event; its handles stay until it has left.
    std::unique_lock<std::mutex> hold(m_sendLock);
    m_sendsLeft.wait(hold, [&] { return m_sendsInFlight == 0; });
  }
  if (m_hCancel != nullptr) CloseHandle(m_hCancel);
  m_hCancel = nullptr;
  CloseZELL2CAPHandle();
  CloseZelAmpflHandle();
}

CZelHidApp::SendScope::SendScope(CZelHidApp& app) : m_app(app) {
  std::lock_guard<std::mutex> hold(m_app.m_sendLock);
  m_entered = !m_app.m_closing;
  if (m_entered) ++m_app.m_sendsInFlight;
}

CZelHidApp::SendScope::~SendScope() {
  if (!m_entered) return;
  std::lock_guard<std::mutex> hold(m_app.m_sendLock);
  if (--m_app.m_sendsInFlight == 0) m_app.m_sendsLeft.notify_all();
}

BYTE CZelHidApp::UsageOfKey(BYTE virtKey) { return zel::desktop::HidUsageTable()[virtKey]; }

bool CZelHidApp::SendKeyboardReport(BYTE modifiers, BYTE usage) {
  const BYTE report[ZEL_HID_KEYBOARD_REPORT_BYTES] = {kTransactionInputData, kKeyboardReportId, modifiers, 0, usage};
  return SendHidReport(ZEL_HID_KEYBOARD_REPORT_BYTES, report) == 1;
}

void CZelHidApp::SendChar(BYTE ch, bool bSendVirtKeys, bool bNeedsShift) {
  const SendScope scope(*this);
  if (!scope.Entered()) return;
  const BYTE usage = UsageOfKey(ch);
  if (usage == 0) {
    ZelTrace("SendChar: not sending 0x%x\n", ch);
    return;
  }
  BYTE modifiers = 0;
  if (bSendVirtKeys) {
    if (KeyDown(VK_SHIFT)) modifiers |= ZEL_HID_MOD_SHIFT;
    if (KeyDown(VK_CONTROL)) modifiers |= ZEL_HID_MOD_CTRL;
    if (KeyDown(VK_MENU)) modifiers |= ZEL_HID_MOD_ALT;
  }
  if (bNeedsShift) modifiers |= ZEL_HID_MOD_SHIFT;
  SendKeyboardReport(modifiers, usage);
  SendKeyboardReport(modifiers, 0);
}

bool CZelHidApp::UsageOfPress(BYTE ch, bool bKeyDown, BYTE* usage) {
  *usage = bKeyDown ? UsageOfKey(ch) : 0;
  if (bKeyDown && *usage == 0) {
    ZelTrace("SendChar: not sending 0x%x\n", ch);
    return false;
  }
  return true;
}

bool CZelHidApp::SendAltKey(bool bAltDown, BYTE ch, bool bKeyDown) {
  const SendScope scope(*this);
  if (!scope.Entered()) return false;
  BYTE usage = 0;
  if (!UsageOfPress(ch, bKeyDown, &usage)) return false;
  return SendKeyboardReport(bAltDown ? ZEL_HID_MOD_ALT : 0, usage);
}

bool CZelHidApp::SendWindowsKey(bool bWinDown, BYTE ch, bool bKeyDown) {
  const SendScope scope(*this);
  if (!scope.Entered()) return false;
  BYTE usage = 0;
  if (!UsageOfPress(ch, bKeyDown, &usage)) return false;
  const BYTE modifiers = bWinDown ? ZEL_HID_MOD_GUI : 0;
  if (usage != 0)
    ZelTrace("SendWinKey: win %d, report 0x%x,0x%x,0x%x,0x%x,0x%x,0x%x \n", bWinDown ? 1 : 0, kTransactionInputData,
             kKeyboardReportId, modifiers, 0, usage, 0);
  return SendKeyboardReport(modifiers, usage);
}

void CZelHidApp::SendMouse(BYTE button_state, BYTE dx, BYTE dy, BYTE dw) {
  const SendScope scope(*this);
  if (!scope.Entered()) return;
  const BYTE report[ZEL_HID_MOUSE_REPORT_BYTES] = {kTransactionInputData, kMouseReportId, button_state, dx, dy, dw};
  SendHidReport(ZEL_HID_MOUSE_REPORT_BYTES, report);
}

int CZelHidApp::SendHidReport(WORD data_len, const BYTE* p_data) {
  const std::int64_t channel = m_channel_handle.load();
  if (channel == 0) {
    ZelTrace("null channnel handle, failed");
    return 0;
  }
  const SendScope scope(*this);
  if (!scope.Entered()) return 0;
  // The event goes on every way out, a failed or cancelled write's too.
  struct OwnedEvent {
    HANDLE event = nullptr;
    ~OwnedEvent() {
      if (event != nullptr) CloseHandle(event);
    }
  } leaving;

  leaving.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (leaving.event == nullptr) {
    ZelTrace("CreateEvent failed");
    return 0;
  }
  // Reports are a few bytes: the request is built on the stack unless it is unusually long.
  constexpr size_t kInlineBytes = 64;
  std::array<BYTE, kInlineBytes> inlineRequest;
  std::vector<BYTE> longRequest;
  const size_t size = ZELL2CAP_WRITE_HEADER_BYTES + data_len;
  BYTE* request = inlineRequest.data();
  if (size > kInlineBytes) {
    longRequest.resize(size);
    request = longRequest.data();
  }
  PutLittleEndian(request, static_cast<std::uint64_t>(channel), 8);
  PutLittleEndian(request + 8, data_len, 4);
  if (data_len > 0) std::memcpy(request + ZELL2CAP_WRITE_HEADER_BYTES, p_data, data_len);

  OVERLAPPED ov{};
  ov.hEvent = leaving.event;
  DWORD bytes = 0;
  if (DeviceIoControl(m_hL2cap, IOCTL_ZELL2CAP_WRITE, request, static_cast<DWORD>(size), nullptr, 0, &bytes, &ov))
    return 1;
  const DWORD error = GetLastError();
  if (error != ERROR_IO_PENDING) {
    ZelTrace("L2CAP_IF - msrcb_write: DeviceIoControl failed. err:%d", error);
    return 0;
  }
  const HANDLE waits[2] = {leaving.event, m_hCancel};
  if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
    ZelTrace("CancelIo");
    CancelIo(m_hL2cap);
    // The request must be over before its OVERLAPPED goes out of scope.
    GetOverlappedResult(m_hL2cap, &ov, &bytes, TRUE);
    return 0;
  }
  // A write that ended with an error is no success.
  return GetOverlappedResult(m_hL2cap, &ov, &bytes, FALSE) ? 1 : 0;
}

HANDLE CZelHidApp::OpenZELL2CAPHandle() {
  const HDEVINFO set = SetupDiGetClassDevsW(&GUID_ZELL2CAP, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  HANDLE opened = INVALID_HANDLE_VALUE;
  SP_DEVICE_INTERFACE_DATA entry{};
  entry.cbSize = sizeof entry;
  for (DWORD index = 0; opened == INVALID_HANDLE_VALUE &&
                        SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_ZELL2CAP, index, &entry);
       ++index) {
    DWORD required = 0;
    SetupDiGetDeviceInterfaceDetailW(set, &entry, nullptr, 0, &required, nullptr);
    // The detail record is a size field and the path: aligned storage of the size asked for.
    std::vector<std::uint64_t> storage((required + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t) + 1);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set, &entry, detail, required, nullptr, nullptr)) {
      ZelTrace("SetupDiGetDeviceInterfaceDetail failed. err:%d", GetLastError());
      continue;
    }
    opened = CreateFileW(detail->DevicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  }
  SetupDiDestroyDeviceInfoList(set);
  return opened;
}

void CZelHidApp::CloseZELL2CAPHandle() {
  if (m_hL2cap == INVALID_HANDLE_VALUE) return;
  CloseHandle(m_hL2cap);
  m_hL2cap = INVALID_HANDLE_VALUE;
}

bool CZelHidApp::SetBeKeyboard() {
  std::lock_guard<std::mutex> hold(g_ampflLock);
  DWORD bytes = 0;
  if (g_hAmpfl != INVALID_HANDLE_VALUE) {
    ZelTrace("Handle already open");
  } else {
    const HANDLE opened =
        CreateFileA(kRadioFilterDeviceA, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
      ZelTrace("CreateFileA failed");
      return false;
    }
    g_hAmpfl = opened;
  }
  if (!DeviceIoControl(g_hAmpfl, IOCTL_ZELAMPFL_SIMULATE_KEYBOARD, nullptr, 0, nullptr, 0, &bytes, nullptr)) {
    ZelTrace("AMP_IF - ZELAMPFL_SIMULATE_KEYBOARD failed");
    CloseHandle(g_hAmpfl);
    g_hAmpfl = INVALID_HANDLE_VALUE;
    return false;
  }
  return true;
}

void CZelHidApp::CloseZelAmpflHandle() {
  HANDLE closing = INVALID_HANDLE_VALUE;
  {
    std::lock_guard<std::mutex> hold(g_ampflLock);
    std::swap(closing, g_hAmpfl);
  }
  if (closing == INVALID_HANDLE_VALUE) return;
  CloseHandle(closing);
  // The driver takes a moment to let the radio go.
  Sleep(kAmpflCloseSettleMs);
}
