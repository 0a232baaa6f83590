// The driver calls that open the driver for one call: version, link keys, PSM allocation; and
// how each fails without a driver. Opening falls back from the interface to the name.
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/l2cap_driver.h"
#include "platform/kernel/handle_table.h"
#include "tests/stack/l2c_test_support.h"

namespace l2c_test {
namespace {

constexpr BD_ADDR kRadioBda = {0x02, 0x5A, 0x11, 0xC0, 0x00, 0x01};

class L2capDriverCallsTest : public L2capTest {};

TEST_F(L2capDriverCallsTest, TheVersionComesFromTheDriver) {
  struct Case {
    const char* why;
    const char* fault;  // nullptr: none
    std::int64_t value;
    BOOL opened;
    DWORD version;
  } cases[] = {
      {"the scenario's version", nullptr, 0, TRUE, 0x00010002},
      {"a version fault", "l2cap.version", 0x00020000, TRUE, 0x00020000},
      {"only by name", "l2cap.noInterface", 1, TRUE, 0x00010002},
  };
  for (const Case& c : cases) {
    if (c.fault) {
      if (std::string(c.fault) == "l2cap.noInterface") {
        m_world->SetFault(c.fault, true);
      } else {
        m_world->SetFault(c.fault, c.value);
      }
    }
    DWORD version = 0xdeadbeef;
    EXPECT_EQ(L2CA_GetDriverVersion(&version), c.opened) << c.why;
    EXPECT_EQ(version, c.version) << c.why;
    if (c.fault) m_world->ClearFault(c.fault);
  }
}

TEST_F(L2capDriverCallsTest, WithoutADriverEveryOneCallFails) {
  m_world->SetFault(std::string(zel::setupapi::kL2capAbsentFault), true);
  DWORD version = 0xdeadbeef;
  EXPECT_FALSE(L2CA_GetDriverVersion(&version));
  EXPECT_EQ(version, 0u);
  EXPECT_TRUE(Logged("L2CAP_IF: No zell2cap driver\n"));
  const UINT32 request[4] = {};
  EXPECT_EQ(L2CA_AllocatePSM(request), 0);
  BYTE key[16] = {0xAA};
  EXPECT_FALSE(l2cif_read_link_key(kRadioBda, kPeerBda, key));
  EXPECT_EQ(key[0], 0xAA);
  EXPECT_FALSE(l2cif_delete_link_key(kRadioBda, kPeerBda));
  const tL2CAP_APPL_INFO api = ServerCallbacks();
  EXPECT_EQ(L2CA_Register(kServerPsm, &api), 0);
  EXPECT_TRUE(Logged("L2CAP_IF - Unable to open ZELL2CAP device..."));
  EXPECT_TRUE(sim::TheL2capPeers().Calls().empty());
}

TEST_F(L2capDriverCallsTest, LinkKeysAreReadWrittenAndDeleted) {
  BYTE key[16] = {};
  ASSERT_TRUE(l2cif_read_link_key(kRadioBda, kPeerBda, key));  // seeded for the paired peer
  BYTE mine[16];
  for (int i = 0; i < 16; ++i) mine[i] = static_cast<BYTE>(0xA0 + i);
  ASSERT_TRUE(l2cif_write_link_key(kPeerBda, kRadioBda, mine));  // either order names the pair
  ASSERT_TRUE(l2cif_read_link_key(kRadioBda, kPeerBda, key));
  EXPECT_EQ(std::vector<BYTE>(key, key + 16), std::vector<BYTE>(mine, mine + 16));
  ASSERT_TRUE(l2cif_delete_link_key(kRadioBda, kPeerBda));
  EXPECT_FALSE(m_world->Device(kPeer)->paired);
  EXPECT_FALSE(l2cif_read_link_key(kRadioBda, kPeerBda, key));
  EXPECT_FALSE(l2cif_delete_link_key(kRadioBda, kPeerBda));
  EXPECT_TRUE(Logged("L2CAP_IF: ZELL2CAP_IOCTL_DELETE_LINK_KEY failed - 0x490...\n"));
  m_world->SetFault("l2cap.linkKey.error", std::int64_t{ERROR_GEN_FAILURE});
  EXPECT_FALSE(l2cif_write_link_key(kRadioBda, kPeerBda, mine));
}

TEST_F(L2capDriverCallsTest, RequestsWithWrongBuffersAreRefused) {
  const HANDLE device = l2cif_open_device();
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  struct Case {
    const char* why;
    DWORD code;
    DWORD in, out;
    DWORD error;
  } cases[] = {
      {"allocate, short request", IOCTL_ZELL2CAP_ALLOCATE_PSM, 15, 2, ERROR_INVALID_PARAMETER},
      {"allocate, no room for the PSM", IOCTL_ZELL2CAP_ALLOCATE_PSM, 16, 1, ERROR_INSUFFICIENT_BUFFER},
      {"register, 11 bytes", IOCTL_ZELL2CAP_REGISTER_SERVER, 11, 8, ERROR_INVALID_PARAMETER},
      {"open, 26 bytes", IOCTL_ZELL2CAP_OPEN_CHANNEL, 26, 10, ERROR_INVALID_PARAMETER},
      {"open, reply short", IOCTL_ZELL2CAP_OPEN_CHANNEL, 27, 9, ERROR_INSUFFICIENT_BUFFER},
      {"close an unknown channel", IOCTL_ZELL2CAP_CLOSE_CHANNEL, 8, 0, ERROR_NOT_FOUND},
      {"statistics of an unknown channel", IOCTL_ZELL2CAP_STATISTICS, 8, 16, ERROR_NOT_FOUND},
      {"version with room for 3", IOCTL_ZELL2CAP_VERSION, 0, 3, ERROR_INSUFFICIENT_BUFFER},
      {"read with room for 21", ZELL2CAP_IOCTL_READ, 0, 21, ERROR_INSUFFICIENT_BUFFER},
      {"write key, no key", ZELL2CAP_IOCTL_WRITE_LINK_KEY, 16, 0, ERROR_INVALID_PARAMETER},
      {"an unknown code", 0x08FB0900, 0, 0, ERROR_INVALID_FUNCTION},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> in(c.in, 0), out(c.out + 1, 0xEE);
    DWORD returned = 0xdeadbeef;
    EXPECT_FALSE(l2cif_device_call(device, c.code, in.data(), c.in, out.data(), c.out, &returned)) << c.why;
    EXPECT_EQ(GetLastError(), c.error) << c.why;
    EXPECT_EQ(out[0], 0xEE) << c.why;
  }
  CloseHandle(device);
}

}  // namespace
}  // namespace l2c_test
