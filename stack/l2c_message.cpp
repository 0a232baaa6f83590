// The driver message layout: type at 0, PSM at 4, address at 6, handle at 14; data messages go
// on with a 32-bit length at 22 and the payload.
#include "stack/l2c_message.h"

#include <cstring>

#include "platform/bluetooth/l2cap_driver.h"

BOOL l2cif_decode_message(const BYTE* p_msg, DWORD msg_len, tL2C_DRIVER_MSG* p_out) {
  if (p_msg == nullptr || msg_len < ZELL2CAP_MESSAGE_HEADER_BYTES || msg_len > ZELL2CAP_MESSAGE_MAX_BYTES)
    return FALSE;
  tL2C_DRIVER_MSG m{};
  std::memcpy(&m.type, p_msg, 4);
  std::memcpy(&m.psm, p_msg + 4, 2);
  std::memcpy(&m.remote_addr, p_msg + 6, 8);
  std::memcpy(&m.conn_handle, p_msg + 14, 8);
  if (m.type == ZELL2CAP_MSG_DATA) {
    if (msg_len < ZELL2CAP_DATA_HEADER_BYTES) return FALSE;
    DWORD length = 0;
    std::memcpy(&length, p_msg + ZELL2CAP_MESSAGE_HEADER_BYTES, 4);
    if (length > msg_len - ZELL2CAP_DATA_HEADER_BYTES) return FALSE;
    m.data = p_msg + ZELL2CAP_DATA_HEADER_BYTES;
    m.data_len = length;
  }
  *p_out = m;
  return TRUE;
}
