// Loading the Windows Bluetooth API: the operating-system and library matrix with what the
// adapter then answers, and the conversions between its data forms and the Windows ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/module/module.h"
#include "platform/module/module_registry.h"
#include "stack/ms_auth.h"
#include "stack/ms_conversions.h"
#include "stack/ms_local_device.h"
#include "stack/ms_modes.h"
#include "stack/ms_radio.h"
#include "tests/stack/ms_test_support.h"

namespace zel::stack::testing {
namespace {

// Runs the adapter under simulated Windows versions and library sets, then checks that everything
// it answers agrees with whether the library loaded. Installing a set of switches leaves the stack
// unloaded; the first adapter call loads it, and later calls share the result through msStack. The
// order in each round is therefore switches, cleared request log, first call, then checks. The
// conversion tests at the end need no world or stack and use no fixture.
class MsLoaderTest : public MsStackTest {};

TEST_F(MsLoaderTest, TheLibraryMatrixDecidesWhatTheAdapterAnswers) {
  // The requested names show how far loading got. Windows 2000 is turned away before any library
  // is asked for, and irprops.cpl is tried only when bthprops.cpl is absent. A bthprops.cpl that
  // lacks a required entry point ends the attempt without trying the other.
  const struct {
    const char* name;
    DWORD major, minor;
    bool bthprops, irprops;
    std::set<std::string, std::less<>> missing;
    bool loaded;
    std::vector<std::u16string> requested;  // the library names asked for, in order
    BOOL versionAvailable;                  // MSBluetoothIsVersionAvailable(2, 0)
    BOOL ssp;                               // MSIsSSPSupported
  } cases[] = {
      {"current Windows", 10, 0, true, true, {}, true, {u"bthprops.cpl"}, 1, 1},
      {"Windows 2000", 5, 0, true, true, {}, false, {}, 0, 0},
      {"no Bluetooth library", 10, 0, false, false, {}, false, {u"bthprops.cpl", u"irprops.cpl"}, 0, 0},
      {"only the older library", 6, 0, false, true, {}, true, {u"bthprops.cpl", u"irprops.cpl"}, 1, 1},
      {"a required entry point missing", 10, 0, true, true, {"BluetoothGetRadioInfo"}, false, {u"bthprops.cpl"}, 0, 0},
      {"an optional entry point missing", 10, 0, true, true, {"BluetoothIsVersionAvailable"}, true, {u"bthprops.cpl"},
       0, 1},
      {"Windows XP without the optional four", 5, 1, true, true,
       {"BluetoothIsVersionAvailable", "BluetoothAuthenticateDeviceEx", "BluetoothRegisterForAuthenticationEx",
        "BluetoothSendAuthenticationResponseEx"},
       true, {u"bthprops.cpl"}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::PlatformSwitches switches;
    switches.osMajor = c.major;
    switches.osMinor = c.minor;
    switches.bthpropsLibrary = c.bthprops;
    switches.irpropsLibrary = c.irprops;
    switches.missingBluetoothExports = c.missing;
    Install(switches);
    // Cleared after the switches are in place, so only requests made by the calls below are
    // compared.
    module::ClearLoadRequests();

    // Zeroed so that an error code found afterwards must have been set by this call.
    SetLastError(0);
    EXPECT_EQ(MSIsRadioUp(), c.loaded ? 1 : 0);
    if (!c.loaded) {
      EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    }
    std::vector<std::u16string> requested;
    for (const auto& r : module::LoadRequests()) requested.push_back(r.path);
    EXPECT_EQ(requested, c.requested);
    EXPECT_EQ(msStack.m_fLoaded, c.loaded ? 1u : 0u);
    EXPECT_EQ(msStack.m_hModule != nullptr, c.loaded) << "a library that is not used is freed";
    if (!c.loaded) {
      // A failed load must leave no function pointers behind, as they would point into a freed
      // library.
      EXPECT_EQ(msStack.pFindFirstRadio, nullptr);
      EXPECT_EQ(GetModuleHandleW(u"bthprops.cpl"), nullptr);
    }

    EXPECT_EQ(MS_SetDiscoverability(1, 0, 0), c.loaded ? BTM_SUCCESS : BTM_MODE_UNSUPPORTED);
    EXPECT_EQ(MS_SetConnectability(1, 0, 0), c.loaded ? BTM_SUCCESS : BTM_MODE_UNSUPPORTED);
    // The window and interval are filled in even when the stack is not loaded; only the returned
    // mode tells the two cases apart.
    UINT16 window = 0, interval = 0;
    EXPECT_EQ(MS_ReadDiscoverability(&window, &interval), c.loaded ? BTM_DISCOVERABLE_MODE : 0);
    EXPECT_EQ(window, 18);
    EXPECT_EQ(interval, 4096);
    EXPECT_EQ(MS_ReadConnectability(&window, &interval), c.loaded ? BTM_CONNECTABLE_MODE : 0);
    EXPECT_EQ(window, 18);
    EXPECT_EQ(interval, 2048);
    // Needs an optional entry point, so it can be 0 on a loaded stack. MSIsSSPSupported does not
    // need that one: it stays 1 when only it is missing, and is 0 when the extended pairing
    // functions are missing too.
    EXPECT_EQ(MSBluetoothIsVersionAvailable(2, 0), c.versionAvailable);
    EXPECT_EQ(MSIsSSPSupported(), c.ssp);

    BD_ADDR local = {};
    SetLastError(0);
    EXPECT_EQ(MSReadLocalBDA(local), c.loaded ? 1 : 0);
    if (c.loaded) {
      EXPECT_EQ(std::memcmp(local, kRadioBda, 6), 0);
    } else {
      EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    }
    EXPECT_EQ(MSIsStackInstalled(), c.loaded ? 1 : 0);
    // The handle starts as null, but failure sets it to INVALID_HANDLE_VALUE, so callers cannot
    // test it against null. On success it belongs to the caller, who must close it.
    HANDLE h = nullptr;
    EXPECT_EQ(MSBluetoothFindFirstRadio(&h) != nullptr, c.loaded);
    if (c.loaded) {
      EXPECT_TRUE(CloseHandle(h));
    } else {
      EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    }
  }
}

TEST_F(MsLoaderTest, UnloadingCleansUpWinsockAndTheLibrary) {
  // Forces the load first; otherwise there would be nothing to clean up and the checks would prove
  // nothing.
  ASSERT_TRUE(MsStackLoaded());
  EXPECT_EQ(winsock::StartupCount(), 1);
  EXPECT_NE(GetModuleHandleW(u"bthprops.cpl"), nullptr);
  // Drops the library and the Winsock startup together. Nothing is loaded again until the next
  // adapter call, so the module handle stays null.
  ReloadMsStack();
  EXPECT_EQ(winsock::StartupCount(), 0);
  EXPECT_EQ(GetModuleHandleW(u"bthprops.cpl"), nullptr);
  EXPECT_EQ(msStack.m_hModule, nullptr);
}

// The first byte of a BD_ADDR is the highest of the Windows number: 01 02 03 04 05 06 is
// 0x010203040506. The row starting with 0x80 has the top address bit set, where a signed shift
// would go wrong.
TEST(MsConversionsTest, AddressesRoundTripThroughTheWindowsOrder) {
  const struct {
    BYTE bda[6];
    ULONGLONG windows;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0}, 0},
      {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, 0x010203040506},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFFFFF},
      {{0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01}, 0x025A11C01001},
      {{0x80, 0x00, 0x00, 0x00, 0x00, 0x01}, 0x800000000001},
  };
  for (const auto& c : cases) {
    BLUETOOTH_ADDRESS windows;
    windows.ullLong = ~0ull;  // bytes 6 and 7 must come out zero
    BDAToBthAddr(&windows, c.bda);
    EXPECT_EQ(windows.ullLong, c.windows);
    BD_ADDR back = {};
    BthAddrToBDA(back, &windows);
    EXPECT_EQ(std::memcmp(back, c.bda, 6), 0);
    SOCKADDR_BTH socketAddress{};
    socketAddress.addressFamily = AF_BTH;
    socketAddress.btAddr = c.windows;
    // A port that is not zero, to show that it does not leak into the address.
    socketAddress.port = 7;
    BD_ADDR fromSocket = {};
    SockAddrToBDA(fromSocket, &socketAddress);
    EXPECT_EQ(std::memcmp(fromSocket, c.bda, 6), 0);
  }
}

TEST(MsConversionsTest, ClassesOfDeviceRoundTripAndTheTopByteStays) {
  const struct {
    ULONG windows;
    BYTE dc[3];
  } cases[] = {
      {0x000000, {0x00, 0x00, 0x00}},
      {0x5A020C, {0x5A, 0x02, 0x0C}},
      {0x240404, {0x24, 0x04, 0x04}},
      {0xFFFFFF, {0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    DEV_CLASS dc = {};
    BthCodToDC(dc, c.windows | 0x7F000000u);  // bits above 23 are not class bits
    EXPECT_EQ(std::memcmp(dc, c.dc, 3), 0) << c.windows;
    ULONG back = 0xAB000000u;
    // The top byte is set beforehand and must survive, since only the lower 24 bits are replaced:
    // class 5A 02 0C turns 0xAB000000 into 0xAB5A020C.
    DCToBthCod(dc, &back);
    EXPECT_EQ(back, 0xAB000000u | c.windows);
    // The name space delivers the class in the first field of a GUID. The other fields are given
    // values to show that they are ignored.
    const GUID fromNameSpace{c.windows, 0x1234, 0x5678, {}};
    DEV_CLASS viaGuid = {};
    ServClassToDC(viaGuid, &fromNameSpace);
    EXPECT_EQ(std::memcmp(viaGuid, c.dc, 3), 0);
  }
}

}  // namespace
}  // namespace zel::stack::testing
