// The L2CAP driver's handle: opened through its device interface, else by name; one-request
// calls on it; and starting and stopping a registration's back end.
#include <cstring>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/l2cap_driver.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/sync.h"
#include "platform/setupapi/setupapi.h"
#include "stack/l2c_int.h"

namespace {

HANDLE OpenPath(LPCWSTR path) {
  return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OVERLAPPED, nullptr);
}

HANDLE OpenFirstInterface() {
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
    if (required == 0 || required > 64 * 1024) continue;
    // The detail record is a size field and the path: aligned storage of the size asked for.
    std::vector<std::uint64_t> storage(required / sizeof(std::uint64_t) + 2);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (SetupDiGetDeviceInterfaceDetailW(set, &entry, detail, required, nullptr, nullptr))
      opened = OpenPath(detail->DevicePath);
  }
  SetupDiDestroyDeviceInfoList(set);
  return opened;
}

}  // namespace

HANDLE l2cif_open_device() {
  const HANDLE device = OpenFirstInterface();
  return device != INVALID_HANDLE_VALUE ? device : OpenPath(ZELL2CAP_DEVICE_NAME);
}

BOOL l2cif_device_call(HANDLE device, DWORD code, const void* in, DWORD in_len, void* out, DWORD out_len,
                       DWORD* returned) {
  OVERLAPPED ov{};
  ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (ov.hEvent == nullptr) return FALSE;
  DWORD bytes = 0;
  BOOL ok = DeviceIoControl(device, code, const_cast<void*>(in), in_len, out, out_len, &bytes, &ov);
  if (!ok && GetLastError() == ERROR_IO_PENDING) ok = GetOverlappedResult(device, &ov, &bytes, TRUE);
  const DWORD error = GetLastError();
  CloseHandle(ov.hEvent);
  if (returned) *returned = bytes;
  SetLastError(ok ? ERROR_SUCCESS : error);
  return ok;
}

BOOL l2cif_register_server(tL2C_RCB* p_rcb) {
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  if (p_rcb->device == INVALID_HANDLE_VALUE) {
    p_rcb->device = l2cif_open_device();
    if (p_rcb->device == INVALID_HANDLE_VALUE) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - Unable to open ZELL2CAP device...");
      return FALSE;
    }
  }
  p_rcb->shutdown_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (p_rcb->shutdown_event == nullptr) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - Error creating shutdown even for MS device - %d", GetLastError());
    return FALSE;
  }
  p_rcb->flow_event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  if (p_rcb->flow_event == nullptr) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - Error creating congestion event for MS device - %d", GetLastError());
    return FALSE;
  }
  const tL2C_PSMCB* psmcb = l2cif_find_psmcb_by_psm(p_rcb->psm);
  if (psmcb == nullptr) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - Register MS server failed - no PSMCB found for PSM: 0x%04x", p_rcb->psm);
    return FALSE;
  }
  if (psmcb->server) {
    BYTE request[ZELL2CAP_REGISTER_SERVER_BYTES] = {};
    std::memcpy(request, &p_rcb->psm, sizeof p_rcb->psm);
    UINT64 server = 0;
    DWORD returned = 0;
    if (!l2cif_device_call(p_rcb->device, IOCTL_ZELL2CAP_REGISTER_SERVER, request, sizeof request, &server,
                           sizeof server, &returned) ||
        returned != sizeof server) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - Server registration failed for MS device - 0x%x", GetLastError());
      return FALSE;
    }
    p_rcb->server_handle = server;
  }
  return l2cif_start_read_worker(p_rcb);
}

void l2cif_deregister(tL2C_RCB* p_rcb) {
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  if (tL2C_PSMCB* psmcb = l2cif_find_psmcb_by_psm(p_rcb->psm)) {
    if (!psmcb->server) l2cif_release_psmcb(psmcb);
  } else {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - DeReg failed - no PSMCB found for PSM: 0x%04x", p_rcb->psm);
  }
  // Set in every case, or the read worker would never end.
  if (p_rcb->shutdown_event) SetEvent(p_rcb->shutdown_event);
}

UINT16 MS_l2ca_allocate_psm(const UINT32 request[4]) {
  const HANDLE device = l2cif_open_device();
  if (device == INVALID_HANDLE_VALUE) return 0;
  UINT16 psm = 0;
  DWORD returned = 0;
  if (!l2cif_device_call(device, IOCTL_ZELL2CAP_ALLOCATE_PSM, request, ZELL2CAP_ALLOCATE_PSM_BYTES, &psm, sizeof psm,
                         &returned) ||
      returned != sizeof psm)
    psm = 0;
  CloseHandle(device);
  return psm;
}

void MS_l2ca_free_psm(UINT16 psm) {
  const HANDLE device = l2cif_open_device();
  if (device == INVALID_HANDLE_VALUE) return;
  l2cif_device_call(device, IOCTL_ZELL2CAP_FREE_PSM, &psm, sizeof psm, nullptr, 0, nullptr);
  CloseHandle(device);
}
