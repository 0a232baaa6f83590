// Driver messages as the read worker gets them: any bytes, any reported length up to the
// message area, decoded with every field checked; a payload is read to its last byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/bluetooth/l2cap_driver.h"
#include "stack/l2c_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size > ZELL2CAP_MESSAGE_MAX_BYTES + 1) return 0;
  // Exactly the bytes read, so a read past them is an AddressSanitizer error.
  std::vector<BYTE> message(data, data + size);
  tL2C_DRIVER_MSG m{};
  if (!l2cif_decode_message(message.data(), static_cast<DWORD>(message.size()), &m)) return 0;
  if (size < ZELL2CAP_MESSAGE_HEADER_BYTES) __builtin_trap();
  if (m.type == ZELL2CAP_MSG_DATA) {
    if (m.data < message.data() || m.data + m.data_len > message.data() + message.size()) __builtin_trap();
    volatile BYTE sum = 0;
    for (DWORD i = 0; i < m.data_len; ++i) sum = static_cast<BYTE>(sum + m.data[i]);
  }
  return 0;
}
