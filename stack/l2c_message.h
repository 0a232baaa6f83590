// Decoding one message the L2CAP driver completed a read with. The bytes are outside input:
// every field is checked against the length the driver reported.
#pragma once

#include "platform/base/win_types.h"
#include "stack/l2c_int.h"

struct tL2C_DRIVER_MSG {
  DWORD type;  // ZELL2CAP_MSG_CONNECT_IND, _DISCONNECT_IND, _DATA, or another value
  UINT16 psm;
  UINT64 remote_addr;  // Windows order
  UINT64 conn_handle;
  const BYTE* data;  // data messages: the payload inside the message, else null
  DWORD data_len;
};

// FALSE for a message shorter than its header, or a data message whose length runs past what
// was read; the fields are then unset.
BOOL l2cif_decode_message(const BYTE* p_msg, DWORD msg_len, tL2C_DRIVER_MSG* p_out);
