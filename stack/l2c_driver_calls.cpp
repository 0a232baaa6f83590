// Requests that open the L2CAP driver for the one call: version, channel statistics (on the
// registration's handle) and link keys.
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/bluetooth/l2cap_driver.h"
#include "platform/kernel/handle_table.h"
#include "stack/l2c_int.h"
#include "stack/ms_conversions.h"

namespace {

// The two addresses as the driver takes them: the second argument first.
void AddressPair(const BD_ADDR a, const BD_ADDR b, BYTE out[ZELL2CAP_ADDRESS_PAIR_BYTES]) {
  BLUETOOTH_ADDRESS first{}, second{};
  BDAToBthAddr(&first, b);
  BDAToBthAddr(&second, a);
  std::memcpy(out, &first.ullLong, 8);
  std::memcpy(out + 8, &second.ullLong, 8);
}

// One call on a handle of its own; FALSE when there is no driver.
BOOL OneCall(DWORD code, const void* in, DWORD in_len, void* out, DWORD out_len, DWORD* returned) {
  const HANDLE device = l2cif_open_device();
  if (device == INVALID_HANDLE_VALUE) return FALSE;
  const BOOL ok = l2cif_device_call(device, code, in, in_len, out, out_len, returned);
  const DWORD error = GetLastError();
  CloseHandle(device);
  SetLastError(error);
  return ok;
}

}  // namespace

BOOL L2CA_GetDriverVersion(DWORD* version) {
  *version = 0;
  const HANDLE device = l2cif_open_device();
  if (device == INVALID_HANDLE_VALUE) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF: No zell2cap driver\n");
    return FALSE;
  }
  DWORD value = 0, returned = 0;
  if (l2cif_device_call(device, IOCTL_ZELL2CAP_VERSION, nullptr, 0, &value, sizeof value, &returned) &&
      returned == sizeof value)
    *version = value;
  CloseHandle(device);
  return TRUE;
}

BOOL get_conn_stats(UINT16 cid, UINT32 stats[5]) {
  HANDLE device = INVALID_HANDLE_VALUE;
  UINT64 handle = 0;
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    const tL2C_MSRCB* msrcb = l2cif_find_msrcb_by_cid(cid);
    const tL2C_RCB* rcb = l2cif_find_rcb_by_cid(cid);
    if (msrcb == nullptr || rcb == nullptr || msrcb->conn_handle == 0) return FALSE;
    device = rcb->device;
    handle = msrcb->conn_handle;
  }
  UINT32 counters[4] = {};
  DWORD returned = 0;
  if (!l2cif_device_call(device, IOCTL_ZELL2CAP_STATISTICS, &handle, sizeof handle, counters, sizeof counters,
                         &returned) ||
      returned != sizeof counters)
    return FALSE;
  stats[0] = 1;
  stats[1] = counters[3];
  stats[2] = counters[0];
  stats[3] = counters[1];
  stats[4] = counters[2];
  return TRUE;
}

BOOL l2cif_read_link_key(const BD_ADDR a, const BD_ADDR b, BYTE key[16]) {
  BYTE pair[ZELL2CAP_ADDRESS_PAIR_BYTES];
  AddressPair(a, b, pair);
  BYTE got[ZELL2CAP_LINK_KEY_BYTES];
  DWORD returned = 0;
  if (!OneCall(ZELL2CAP_IOCTL_READ_LINK_KEY, pair, sizeof pair, got, sizeof got, &returned) ||
      returned != sizeof got) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF: ZELL2CAP_IOCTL_READ_LINK_KEY failed - 0x%x...\n", GetLastError());
    return FALSE;
  }
  std::memcpy(key, got, sizeof got);
  return TRUE;
}

BOOL l2cif_write_link_key(const BD_ADDR a, const BD_ADDR b, const BYTE key[16]) {
  BYTE request[ZELL2CAP_ADDRESS_PAIR_BYTES + ZELL2CAP_LINK_KEY_BYTES];
  AddressPair(a, b, request);
  std::memcpy(request + ZELL2CAP_ADDRESS_PAIR_BYTES, key, ZELL2CAP_LINK_KEY_BYTES);
  if (!OneCall(ZELL2CAP_IOCTL_WRITE_LINK_KEY, request, sizeof request, nullptr, 0, nullptr)) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF: ZELL2CAP_IOCTL_WRITE_LINK_KEY failed - 0x%x...\n", GetLastError());
    return FALSE;
  }
  return TRUE;
}

BOOL l2cif_delete_link_key(const BD_ADDR a, const BD_ADDR b) {
  BYTE pair[ZELL2CAP_ADDRESS_PAIR_BYTES];
  AddressPair(a, b, pair);
  if (!OneCall(ZELL2CAP_IOCTL_DELETE_LINK_KEY, pair, sizeof pair, nullptr, 0, nullptr)) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF: ZELL2CAP_IOCTL_DELETE_LINK_KEY failed - 0x%x...\n", GetLastError());
    return FALSE;
  }
  return TRUE;
}
