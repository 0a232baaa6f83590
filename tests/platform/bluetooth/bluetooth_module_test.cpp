// Installing the platform: which library names load and which entry points they export, as
// the world's switches say, and the operating system's version and WOW64 answers.
#include <gtest/gtest.h>

#include "platform/module/module.h"
#include "platform/system/system_info.h"
#include "tests/platform/bluetooth/bluetooth_test_support.h"

namespace zel::bluetooth::testing {
namespace {

// Names that both libraries must export under the default switches. A name added here is looked up
// in each of them by the first test below.
constexpr const char* kEntryPoints[] = {
    "BluetoothFindFirstRadio",          "BluetoothFindNextRadio",
    "BluetoothFindRadioClose",          "BluetoothIsDiscoverable",
    "BluetoothEnableDiscovery",         "BluetoothEnableIncomingConnections",
    "BluetoothIsConnectable",           "BluetoothFindFirstDevice",
    "BluetoothFindNextDevice",          "BluetoothFindDeviceClose",
    "BluetoothUpdateDeviceRecord",      "BluetoothGetDeviceInfo",
    "BluetoothRegisterForAuthentication", "BluetoothUnregisterAuthentication",
    "BluetoothSendAuthenticationResponse", "BluetoothAuthenticateDevice",
    "BluetoothRemoveDevice",            "BluetoothSelectDevices",
    "BluetoothSelectDevicesFree",       "BluetoothSetServiceState",
    "BluetoothEnumerateInstalledServices", "BluetoothGetRadioInfo",
    "BluetoothIsVersionAvailable",      "BluetoothAuthenticateDeviceEx",
    "BluetoothRegisterForAuthenticationEx", "BluetoothSendAuthenticationResponseEx",
};

class BluetoothModuleTest : public BluetoothPlatformTest {};

TEST_F(BluetoothModuleTest, BothNamesExportEveryEntryPointByDefault) {
  for (const WCHAR* name : {kBluetoothApiLibrary, kOlderBluetoothApiLibrary}) {
    HMODULE module = LoadLibraryW(name);
    ASSERT_NE(module, nullptr);
    for (const char* entry : kEntryPoints) EXPECT_NE(GetProcAddress(module, entry), nullptr) << entry;
    // A name outside the exported set has to give null, so callers that probe for a function get a
    // true answer.
    EXPECT_EQ(GetProcAddress(module, "BluetoothSdpGetString"), nullptr);
    FreeLibrary(module);
  }
  HMODULE module = LoadLibraryW(kBluetoothApiLibrary);
  // The looked-up address must be that of the function linked directly, so both routes run the
  // same code. The casts bring two different function pointer types to one that can be compared.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "BluetoothGetDeviceInfo")),
            reinterpret_cast<void*>(&BluetoothGetDeviceInfo));
  FreeLibrary(module);
}

TEST_F(BluetoothModuleTest, TheSwitchesDecideWhichLibrariesLoadAndWhatTheyExport) {
  sim::PlatformSwitches switches;
  // Takes away one of the two libraries and two of the exports. The other library must still load,
  // lacking just those two names, and BluetoothFindFirstRadio serves as the control that the rest
  // remain.
  switches.bthpropsLibrary = false;
  switches.missingBluetoothExports = {"BluetoothGetRadioInfo", "BluetoothIsVersionAvailable"};
  Reinstall(switches);
  EXPECT_EQ(LoadLibraryW(kBluetoothApiLibrary), nullptr);
  // Read straight after the failed load, before another call can replace the last error.
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  HMODULE module = LoadLibraryW(kOlderBluetoothApiLibrary);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetProcAddress(module, "BluetoothGetRadioInfo"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(module, "BluetoothIsVersionAvailable"), nullptr);
  EXPECT_NE(GetProcAddress(module, "BluetoothFindFirstRadio"), nullptr);
  FreeLibrary(module);

  Reinstall({});  // a later installation puts everything back
  module = LoadLibraryW(kBluetoothApiLibrary);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "BluetoothGetRadioInfo"), nullptr);
  FreeLibrary(module);
}

TEST_F(BluetoothModuleTest, TheOperatingSystemAnswersWithTheWorldsVersionAndWow64) {
  sim::PlatformSwitches switches;
  // Version 5.1 also lowers the Bluetooth version on offer: 1.0 is available and 2.0 is not. After
  // the default switches return, 2.0 is available while 2.1 still isn't.
  switches.osMajor = 5;
  switches.osMinor = 1;
  switches.wow64 = true;
  Reinstall(switches);
  OSVERSIONINFOEXW info{};
  // GetVersionExW uses the size to tell which form of the structure it was given, so it must be
  // set before the call.
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwMajorVersion, 5u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  BOOL wow64 = FALSE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
  EXPECT_TRUE(wow64);
  EXPECT_FALSE(BluetoothIsVersionAvailable(2, 0));
  EXPECT_TRUE(BluetoothIsVersionAvailable(1, 0));
  // Empty switches mean the defaults, and the same questions now get different answers, so nothing
  // is kept from the earlier installation.
  Reinstall({});
  EXPECT_TRUE(BluetoothIsVersionAvailable(2, 0));
  EXPECT_FALSE(BluetoothIsVersionAvailable(2, 1));
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
  EXPECT_FALSE(wow64);
}

}  // namespace
}  // namespace zel::bluetooth::testing
