// Deleting whole device records in either hive.
#include "config/device_keys.h"

#include <gtest/gtest.h>

#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;

namespace {

// Seeds device records under the same path in the machine and the user hive, deletes through the
// device key routines and looks at what is left. The same address is placed in both hives to show
// that a deletion stays in its own. The single-record routines return a registry error code, while
// the one for the whole user branch answers true or false.
constexpr BYTE kAddress[6] = {0x00, 0x1a, 0x7d, 0xda, 0x71, 0x13};
constexpr char16_t kDevices[] = u"Software\\Veltrix\\BTConfig\\Devices";
const std::u16string kRecord = std::u16string(kDevices) + u"\\00:1a:7d:da:71:13";
const std::u16string kOther = std::u16string(kDevices) + u"\\11:22:33:44:55:66";

TEST(DeviceKeys, MachineRecordGoesWithItsCacheAndNothingElse) {
  zel::registry::ScopedTestRegistry reg;
  // Creates the record and a child in one call. A key with children is not removed by a plain key
  // delete, so success here means the child went first.
  CreateKey(HKEY_LOCAL_MACHINE, kRecord + u"\\0");
  CreateKey(HKEY_LOCAL_MACHINE, kOther);
  CreateKey(HKEY_CURRENT_USER, kRecord);
  EXPECT_EQ(DeleteMachineDeviceKey(kAddress), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kRecord));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kOther));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kRecord));
  EXPECT_EQ(DeleteMachineDeviceKey(kAddress), ERROR_FILE_NOT_FOUND);
}

// After the single record is gone the other one is still there, so the second routine has to
// remove a key with content. It stops at Devices and leaves the parent key, and it answers false
// once there is nothing to delete.
TEST(DeviceKeys, UserRecordAndAllUserRecords) {
  zel::registry::ScopedTestRegistry reg;
  CreateKey(HKEY_CURRENT_USER, kRecord);
  CreateKey(HKEY_CURRENT_USER, kOther);
  CreateKey(HKEY_LOCAL_MACHINE, kRecord);
  EXPECT_EQ(DeleteUserDeviceKey(kAddress), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kRecord));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kOther));
  EXPECT_TRUE(DeleteUserDevicesKey());
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kDevices));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Veltrix\\BTConfig"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kRecord));
  EXPECT_FALSE(DeleteUserDevicesKey());
}

TEST(DeviceKeys, ReadOnlyMachineHiveKeepsTheRecord) {
  zel::registry::ScopedTestRegistry reg;
  CreateKey(HKEY_LOCAL_MACHINE, kRecord);
  // The record must be created before this, as seeding writes to the same hive.
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, true);
  EXPECT_EQ(DeleteMachineDeviceKey(kAddress), ERROR_ACCESS_DENIED);
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, false);
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kRecord));
}

}  // namespace
