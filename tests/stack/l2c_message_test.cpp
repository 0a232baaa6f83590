// Decoding driver messages: the header's fields, data lengths checked against what was read.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/bluetooth/l2cap_driver.h"
#include "stack/l2c_message.h"

namespace {

std::vector<BYTE> Message(DWORD type, size_t extra = 0) {
  std::vector<BYTE> m(22 + extra, 0);
  m[0] = static_cast<BYTE>(type);
  m[4] = 0x11;                                      // PSM 0x0011
  m[6] = 0x01, m[7] = 0xAA, m[11] = 0x02;           // address 0x02000000AA01
  m[14] = 0x34, m[15] = 0x12;                       // handle 0x1234
  return m;
}

TEST(L2capMessageTest, MessagesDecodeOrAreRefused) {
  struct Case {
    const char* why;
    std::vector<BYTE> bytes;
    DWORD length;  // what the read reported
    BOOL ok;
    DWORD data_len;
  };
  auto data = [](DWORD declared, size_t present) {
    std::vector<BYTE> m = Message(ZELL2CAP_MSG_DATA, 4 + present);
    std::memcpy(m.data() + 22, &declared, 4);
    return m;
  };
  const std::vector<Case> cases = {
      {"a connect indication", Message(1), 22, TRUE, 0},
      {"21 bytes", Message(1), 21, FALSE, 0},
      {"data with its bytes", data(3, 3), 29, TRUE, 3},
      {"empty data", data(0, 0), 26, TRUE, 0},
      {"data without its length", Message(3, 3), 25, FALSE, 0},
      {"data longer than read", data(4, 3), 29, FALSE, 0},
      {"data with a huge length", data(0xFFFFFFFF, 3), 29, FALSE, 0},
      {"an unknown type decodes", Message(9), 22, TRUE, 0},
  };
  for (const Case& c : cases) {
    tL2C_DRIVER_MSG m{};
    m.psm = 0xBEEF;
    EXPECT_EQ(l2cif_decode_message(c.bytes.data(), c.length, &m), c.ok) << c.why;
    if (!c.ok) {
      EXPECT_EQ(m.psm, 0xBEEF) << c.why;
      continue;
    }
    EXPECT_EQ(m.psm, 0x0011) << c.why;
    EXPECT_EQ(m.remote_addr, 0x02000000AA01u) << c.why;
    EXPECT_EQ(m.conn_handle, 0x1234u) << c.why;
    EXPECT_EQ(m.data_len, c.data_len) << c.why;
  }
  EXPECT_FALSE(l2cif_decode_message(nullptr, 22, nullptr));
}

}  // namespace
