// ZELConfig's members that reach other windows and programs: the help pane, the device
// program, the system's device selection, the tray program's wait window and the send flow's
// close event.
#include "api/zel_config_state.h"
#include "config/install_settings.h"
#include "core/trace.h"
#include "package/device_program/device_program.h"
#include "package/tray/tray_window.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/bluetooth_api.h"
#include "platform/com/help_pane.h"
#include "platform/kernel/sync.h"
#include "platform/shell/shell_execute.h"
#include "platform/text/format.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"

namespace orvapiM {
namespace {

// Passes requests on to other windows and programs: the help pane through COM, a started program,
// the system's device picker, messages posted to the tray window and a signalled event. Failures
// end quietly or in a trace, so callers get no error to act on. The device's address and the close
// event come from the state behind m_state, and both tray members go through PostToTray.
constexpr size_t kMaxPathChars = 260;

const char16_t* HelpTopicOf(ZEL_DEVICE_TYPE type) {
  switch (type) {
    case ZEL_DEVICE_PHONE:
      return u"QNTR_Phone_Ops_Settings";
    case ZEL_DEVICE_MODEM:
      return u"QNTR_Modem_Ops_Settings";
    case ZEL_DEVICE_PDA:
      return u"QNTR_PDA_Ops_Settings";
    case ZEL_DEVICE_COMPUTER:
    case ZEL_DEVICE_LAPTOP:
      return u"QNTR_Computer_Ops_Settings";
    case ZEL_DEVICE_MONO_HEADSET:
    case ZEL_DEVICE_STEREO_HEADSET:
    case ZEL_DEVICE_UNIVERSAL_HEADSET:
      return u"QNTR_Headset_Ops_Settings";
    case ZEL_DEVICE_CAMERA:
      return u"QNTR_Camera_Ops_Settings";
    default:
      return u"QNTR_ Unknown _Ops_Settings";
  }
}

// Only devices not yet paired or remembered are offered.
BOOL OffersNewDevicesOnly(LPVOID, const BLUETOOTH_DEVICE_INFO* device) {
  return device->fAuthenticated || device->fRemembered ? FALSE : TRUE;
}

// The window is looked up on every call, so a tray program started later is still found. Posting
// does not wait for the tray to handle the message; without a tray window the message is dropped.
void PostToTray(UINT message, LPARAM lParam) {
  const HWND tray = FindWindowW(nullptr, zel::package::ZEL_TRAY_WINDOW_TITLE);
  if (tray != nullptr) PostMessageW(tray, message, 0, lParam);
}

}  // namespace

void ZELConfig::ShowHelp() {
  // This also succeeds when COM is already initialised on the thread, and each success needs its
  // own CoUninitialize. It fails if the thread uses another threading model; COM is still usable
  // then, but must not be uninitialised here.
  const HRESULT initialized = CoInitialize(nullptr);
  IHxHelpPane* pane = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_HxHelpPane, nullptr, CLSCTX_ALL, IID_IHxHelpPane,
                                 reinterpret_cast<void**>(&pane)))) {
    const std::u16string address = std::u16string(HELP_PANE_OEM_TOPIC_PREFIX) + HelpTopicOf(GetDeviceType());
    const BSTR topic = SysAllocString(address.c_str());
    pane->DisplayTask(topic);
    SysFreeString(topic);
    pane->Release();
  }
  if (SUCCEEDED(initialized)) CoUninitialize();
}

void ZELConfig::launchDeviceUI() {
  CBTInstallCfg install;
  // Without the installation's folder there is no program to start.
  if (install.Read() != ERROR_SUCCESS) return;
  const std::u16string directory = install.m_szInstallDir;
  const std::u16string program = directory + zel::package::ZEL_DEVICE_PROGRAM;
  // The limit counts the terminating null: 259 characters pass, 260 are refused.
  if (program.size() >= kMaxPathChars) return;
  BYTE bda[BD_ADDR_LEN];
  m_state->AddressBytes(bda);
  // Two digits per byte keep leading zeros: bytes 02 5A 11 C0 10 01 give "025a11c01001".
  const std::u16string arguments = zel::text::FormatW(u" /deviceAddr=%02x%02x%02x%02x%02x%02x", bda[0], bda[1],
                                                      bda[2], bda[3], bda[4], bda[5]);
  ShellExecuteW(nullptr, u"open", program.c_str(), arguments.c_str(), directory.c_str(), SW_SHOWNORMAL);
}

ZEL_CONFIG_RETCODE ZELConfig::ConnectToAnotherDevice() {
  BLUETOOTH_SELECT_DEVICE_PARAMS params{};
  params.dwSize = sizeof params;
  params.hwndParent = GetFocus();
  params.fShowAuthenticated = TRUE;
  params.fShowRemembered = TRUE;
  params.fShowUnknown = TRUE;
  params.fAddNewDeviceWizard = TRUE;
  params.cNumDevices = 1;
  params.pfnDeviceCallback = OffersNewDevicesOnly;
  // Only a successful selection leaves a device list to free. A cancelled dialog also takes the
  // error branch, and the result is CONFIG_SUCCESS either way.
  if (BluetoothSelectDevices(&params))
    BluetoothSelectDevicesFree(&params);
  else
    ZelTraceErr("ZELConfig::ConnectToAnotherDevice Error = 0x%x", GetLastError());
  return CONFIG_SUCCESS;
}

void ZELConfig::TellZelTrayToDisplayWaitDialog(std::uint32_t id) {
  PostToTray(zel::package::WM_ZELTRAY_SHOW_WAIT_DIALOG, id != 0 ? id : zel::package::ZELTRAY_DEFAULT_WAIT_TEXT);
}

void ZELConfig::TellZelTrayToCloseWaitDialog() { PostToTray(zel::package::WM_ZELTRAY_CLOSE_WAIT_DIALOG, 0); }

void ZELConfig::SetUICloseEvent() {
  // Held across both the load and SetEvent, so code taking the same lock cannot replace or close
  // the handle in between.
  std::lock_guard<std::mutex> hold(m_state->m_uiCloseEventLock);
  if (const HANDLE event = m_state->m_UICloseEvent.load(); event != nullptr) SetEvent(event);
}

}  // namespace orvapiM
