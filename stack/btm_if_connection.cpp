// The driver connection: open, version, registration, the reader thread, deregistration,
// shutdown, the read mask and the filter requests.
#include <cstdint>
#include <cstring>

#include "core/udp_log.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/stack_driver_codes.h"
#include "platform/file/device.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/thread.h"
#include "platform/system/system_info.h"
#include "stack/btm_if.h"
#include "stack/btm_if_state.h"

using btm_if::TheCallbacks;
using btm_if::TheClient;

namespace {

constexpr int kShutdownChecks = 50;
constexpr DWORD kShutdownPauseMs = 20;

DWORD Le32(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }

void PutLe32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// The NT family opens the device for writing with write sharing; the older family asks for
// delete-on-close and falls back to the ".VXD" name.
HANDLE OpenDriver(DWORD access) {
  if (zel::system::GetOsVersion().platformId == VER_PLATFORM_WIN32_NT)
    return CreateFileW(ZEL_STACK_DRIVER_DEVICE, access, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  const HANDLE driver = CreateFileW(ZEL_STACK_DRIVER_DEVICE, access, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (driver != INVALID_HANDLE_VALUE) return driver;
  return CreateFileW(ZEL_STACK_DRIVER_VXD_DEVICE, access, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

void SendDeregister() {
  BYTE in[4];
  PutLe32(in, TheClient().appHandle.load());
  if (!btm_if::DriverRequest(IOCTL_BTM_DEREGISTER, in, sizeof in))
    LogMsg(1, "BTM_IF - IOCTL_BTM_DEREGISTER failed, Code: %d", GetLastError());
}

// A reader stops with the stack, or when a newer registration has taken over.
bool ReaderStopped(unsigned generation) {
  return TheClient().stackStopped.load() || TheClient().generation.load() != generation;
}

void SendFilters(const char* name, DWORD code, const BYTE* filters, DWORD length) {
  if (filters == nullptr) length = 0;
  if (!btm_if::DriverRequest(code, filters, length)) btm_if::LogRequestFailure(name);
}

}  // namespace

HANDLE btm_if_open_driver() { return OpenDriver(GENERIC_WRITE); }

DWORD btm_if_get_driver_version(HANDLE driver) {
  BYTE reply[BTM_VERSION_REPLY_BYTES] = {};
  DWORD got = 0;
  if (!DeviceIoControl(driver, IOCTL_BTM_GET_VERSION, nullptr, 0, reply, sizeof reply, &got, nullptr) &&
      !DeviceIoControl(driver, IOCTL_BTM_GET_VERSION_OLD, nullptr, 0, reply, sizeof reply, &got, nullptr))
    return 0;
  return got == sizeof reply ? Le32(reply) : 0;
}

bool btm_if_register(bool start_reader) {
  auto& c = TheClient();
  // A handle left over from a shutdown whose reader never ended does not count as registered.
  if (c.appHandle.load() != BTM_NO_APP_HANDLE && !c.stackStopped.load()) return true;
  if (btm_if_on_ms_stack()) return true;
  c.stackStopped = false;
  if (c.driver.load() == INVALID_HANDLE_VALUE) {
    const HANDLE driver = btm_if_open_driver();
    c.driver = driver;
    c.version = driver == INVALID_HANDLE_VALUE ? 0 : btm_if_get_driver_version(driver);
  }
  auto& cb = TheCallbacks();
  for (auto& slot : cb.listeners) slot = nullptr;
  cb.securityApplication = false;
  cb.authorize = nullptr;
  cb.pin = nullptr;
  cb.authComplete = nullptr;
  cb.secEvent = nullptr;
  cb.event32 = nullptr;
  cb.event33 = nullptr;
  cb.event34 = nullptr;
  if (!start_reader) return true;

  BYTE reply[BTM_REPLY_BYTES] = {};
  DWORD got = 0;
  if (!btm_if::DriverRequest(IOCTL_BTM_REGISTER, nullptr, 0, reply, sizeof reply, &got)) {
    LogMsg(1, "BTM_IF - IOCTL_BTM_REGISTER failed, Code: %d", GetLastError());
    c.appHandle = BTM_NO_APP_HANDLE;
    return false;
  }
  c.deregistered = false;
  const DWORD handle = got >= 6 ? Le32(reply + 2) : BTM_NO_APP_HANDLE;
  if (handle > BTM_MAX_APP_HANDLE) {
    LogMsg(1, "BTM_IF - IOCTL_BTM_REGISTER failed");
    c.appHandle = BTM_NO_APP_HANDLE;
    return false;
  }
  c.appHandle = handle;
  const unsigned generation = ++c.generation;
  const HANDLE thread = CreateThread(nullptr, 0, btm_if_read_thread,
                                     reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(generation)), 0, nullptr);
  if (thread == nullptr) {
    LogMsg(1, "BTM_IF - Thread creation failed, Code: %d", GetLastError());
    // Without a reader the registration is of no use: give the handle back.
    btm_if_deregister();
    c.appHandle = BTM_NO_APP_HANDLE;
    return false;
  }
  // The reader ends by itself; shutdown watches the application handle, not the thread.
  CloseHandle(thread);
  btm_if_set_read_mask();  // callbacks registered before the registration
  return true;
}

DWORD btm_if_read_thread(LPVOID parameter) {
  const auto generation = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(parameter));
  auto& c = TheClient();
  const DWORD app = c.appHandle.load();
  DWORD ret_len = 0;
  const HANDLE reader = OpenDriver(GENERIC_READ);
  if (reader == INVALID_HANDLE_VALUE) {
    LogMsg(1, "Unable to open ZELKRNL device...");
  } else {
    btm_if_get_driver_version(reader);
    BYTE in[4];
    PutLe32(in, app);
    BYTE record[BTM_EVENT_RECORD_BYTES];
    while (!ReaderStopped(generation)) {
      std::memset(record, 0, sizeof record);
      ret_len = 0;
      if (!DeviceIoControl(reader, IOCTL_BTM_READ_EVENT, in, sizeof in, record, sizeof record, &ret_len, nullptr)) {
        LogMsg(1, "BTM_IF - Read IOCtl failed, Code: %d", GetLastError());
        break;
      }
      if (ret_len == 0) {
        LogMsg(1, "BTM_IF - exiting reader thread: 1");
        break;
      }
      if (ReaderStopped(generation)) {
        LogMsg(1, "BTM_IF - exiting reader thread: 2");
        break;
      }
      const DWORD status = ret_len >= 4 ? Le32(record) : BTM_EVENT_NONE;
      if (status == BTM_EVENT_NONE) continue;
      if (status != BTM_EVENT_PRESENT) {
        LogMsg(1, "BTM_IF - Read failed, Code: %d", status);
        break;
      }
      btm_if_dispatch_event(record, ret_len);
    }
    CloseHandle(reader);
  }
  LogMsg(1, "BTM_IF - Read Thread Exit  bStackStopped: %d ret_len: %d", c.stackStopped.load() ? 1 : 0, ret_len);
  if (c.generation.load() == generation) {
    btm_if_deregister();
    c.appHandle = BTM_NO_APP_HANDLE;
  }
  return 0;
}

void btm_if_deregister() {
  auto& c = TheClient();
  if (btm_if_on_ms_stack()) {
    c.deregistered = true;
    return;
  }
  if (c.driver.load() == INVALID_HANDLE_VALUE || c.deregistered.exchange(true)) return;
  SendDeregister();
}

void btm_if_shutdown() {
  auto& c = TheClient();
  if (btm_if_on_ms_stack()) {
    c.deregistered = true;
    return;
  }
  c.stackStopped = true;
  if (c.appHandle.load() != BTM_NO_APP_HANDLE && !c.deregistered.exchange(true)) SendDeregister();
  for (int i = 0; i < kShutdownChecks && c.appHandle.load() != BTM_NO_APP_HANDLE; ++i) Sleep(kShutdownPauseMs);
  if (c.appHandle.load() != BTM_NO_APP_HANDLE) LogMsg(1, "BTM_IF - shutdown failed");
  const HANDLE driver = c.driver.exchange(INVALID_HANDLE_VALUE);
  if (driver != INVALID_HANDLE_VALUE) CloseHandle(driver);
  c.version = 0;
}

void btm_if_set_read_mask() {
  auto& c = TheClient();
  c.readMask = btm_if::NeededReadMask();
  if (btm_if_on_ms_stack() || c.appHandle.load() == BTM_NO_APP_HANDLE) return;
  BYTE in[8];
  PutLe32(in, c.appHandle.load());
  PutLe32(in + 4, c.readMask.load());
  if (!btm_if::DriverRequest(IOCTL_BTM_SET_READ_MASK, in, sizeof in))
    LogMsg(1, "BTM_IF - IOCTL_BTM_SET_READ_MASK failed, Code: %d", GetLastError());
}

void BTM_SetInquiryFilters(const BYTE* filters, DWORD length) {
  SendFilters("BTM_SetInquiryFilters", IOCTL_BTM_SET_INQ_FILTERS, filters, length);
}
void BTM_SetFilters(const BYTE* filters, DWORD length) {
  SendFilters("BTM_SetFilters", IOCTL_BTM_SET_FILTERS, filters, length);
}
void BTM_SetFilters2(const BYTE* filters, DWORD length) {
  SendFilters("BTM_SetFilters2", IOCTL_BTM_SET_FILTERS2, filters, length);
}
