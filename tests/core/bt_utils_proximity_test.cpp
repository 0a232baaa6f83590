// CBtUtils proximity lock: the administrator's policy (switches and the one allowed device),
// the user's bit sets for classic and low-energy devices, and unreadable settings.
#include <gtest/gtest.h>

#include "core/bt_utils.h"
#include "core_services_fixture.h"

namespace core_test {
namespace {

constexpr char16_t kPolicyKey[] = u"SOFTWARE\\Policies\\Quintara\\Bluetooth\\Settings";
// As policy text this address is "0123456789AB", with the first byte in front.
const BYTE kPhone[6] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB};

class ProximityTest : public CoreServicesFixture {};

TEST_F(ProximityTest, PolicySwitchesAndTheAllowedDevice) {
  // The result says whether the policy allows this device, while lock and unlock follow the
  // switches alone. The unparsable device text therefore gives FALSE with both switches still
  // TRUE, and the row with another device has both FALSE only because both switches are set to 1.
  struct Case {
    bool policyKey;
    int disableLock;  // -1: no value
    int disableUnlock;
    const char16_t* enableDevice;  // null: no value
    BOOL result, lock, unlock;
  } cases[] = {
      {false, -1, -1, nullptr, TRUE, TRUE, TRUE},
      {true, -1, -1, nullptr, TRUE, TRUE, TRUE},
      {true, 1, -1, nullptr, TRUE, FALSE, TRUE},
      {true, 0, 1, nullptr, TRUE, TRUE, FALSE},
      {true, 2, 2, nullptr, TRUE, TRUE, TRUE},   // only 1 turns a switch on
      {true, -1, -1, u"0123456789AB", TRUE, TRUE, TRUE},
      {true, -1, -1, u"0123456789ab", TRUE, TRUE, TRUE},
      {true, 1, 1, u"0123456789AC", FALSE, FALSE, FALSE},  // another device
      {true, -1, -1, u"01:23:45:67:89:AB", FALSE, TRUE, TRUE},  // unparsable: no device is allowed
      {true, -1, -1, u"", TRUE, TRUE, TRUE},     // empty: no device named
  };
  for (const auto& c : cases) {
    // Removes the whole policy tree, so that each case has only the values it names. The second
    // case then keeps an empty key, which restricts nothing.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Policies");
    if (c.policyKey) config_test::CreateKey(HKEY_LOCAL_MACHINE, kPolicyKey);
    if (c.disableLock >= 0) SetMachineDword(kPolicyKey, u"DisableProxLock", static_cast<DWORD>(c.disableLock));
    if (c.disableUnlock >= 0) SetMachineDword(kPolicyKey, u"DisableProxUnlock", static_cast<DWORD>(c.disableUnlock));
    if (c.enableDevice) SetMachineString(kPolicyKey, u"EnableProxDevice", c.enableDevice);
    // 7 is neither TRUE nor FALSE, so an output the call did not write would fail the comparison.
    BOOL lock = 7;
    BOOL unlock = 7;
    EXPECT_EQ(CBtUtils::CheckITManagerProxSettings(kPhone, &lock, &unlock), c.result)
        << "case " << (&c - cases);
    EXPECT_EQ(lock, c.lock);
    EXPECT_EQ(unlock, c.unlock);
  }
}

TEST_F(ProximityTest, PolicyValuesThatCannotBeReadAllowNoDeviceButKeepTheSwitches) {
  // The switch is stored as text where a number is expected. It is ignored, although the text says
  // 1, and locking stays allowed.
  config_test::SetValue(HKEY_LOCAL_MACHINE, kPolicyKey, u"DisableProxLock", REG_SZ, config_test::WideBytes(u"1", true));
  // 50 characters are refused, while the 49 at the end of this test are accepted, with the blanks
  // after the address ignored.
  const std::u16string tooLong(50, u'A');
  SetMachineString(kPolicyKey, u"EnableProxDevice", tooLong);
  // Both start as FALSE, so the TRUE expected below proves that the call wrote it.
  BOOL lock = FALSE;
  BOOL unlock = FALSE;
  EXPECT_FALSE(CBtUtils::CheckITManagerProxSettings(kPhone, &lock, &unlock));
  EXPECT_TRUE(lock) << "a switch of the wrong type changes nothing";
  // A number where text is expected is treated like an unreadable device name and not like a
  // missing one: no device is allowed.
  config_test::SetDword(HKEY_LOCAL_MACHINE, kPolicyKey, u"EnableProxDevice", 1);
  EXPECT_FALSE(CBtUtils::CheckITManagerProxSettings(kPhone, &lock, &unlock));
  SetMachineString(kPolicyKey, u"EnableProxDevice", u"0123456789AB" + std::u16string(37, u' '));  // 49 characters
  EXPECT_TRUE(CBtUtils::CheckITManagerProxSettings(kPhone, &lock, &unlock));
}

TEST_F(ProximityTest, LockStateCombinesPolicyAndTheBitsForTheDevicesKind) {
  // The phone has a Link Loss record that can be written: proximity works with it.
  SetMachineDword(
      u"System\\CurrentControlSet\\Services\\BTHPort\\Parameters\\Devices\\0123456789ab\\Services\\1803"
      u"\\Characteristics\\2a06",
      u"Properties", 0x08);
  // In the two user values bit 1 is for classic devices and bit 2 for low-energy ones. A lock
  // value of 1 blocks a classic device but not a low-energy one, 2 does the reverse, and 3 blocks
  // both. The policy can only take away: its lock switch gives FALSE although the user's bits are
  // 0.
  struct Case {
    bool general;
    DWORD disallowLock, disallowUnlock;
    BOOL usingBle;
    int policyDisableLock;  // -1: none
    const char16_t* policyDevice;
    int result;
    BOOL lock, unlock;
  } cases[] = {
      {true, 0, 0, FALSE, -1, nullptr, 1, TRUE, TRUE},
      {true, 1, 0, FALSE, -1, nullptr, 1, FALSE, TRUE},
      {true, 2, 3, FALSE, -1, nullptr, 1, TRUE, FALSE},
      {true, 1, 0, TRUE, -1, nullptr, 1, TRUE, TRUE},
      {true, 2, 3, TRUE, -1, nullptr, 1, FALSE, FALSE},
      {true, 0, 2, TRUE, -1, nullptr, 1, TRUE, FALSE},
      {true, 0, 0, FALSE, 1, nullptr, 1, FALSE, TRUE},
      {true, 0, 0, FALSE, -1, u"0123456789AC", 0, FALSE, FALSE},  // the policy names another device
      {false, 0, 0, FALSE, -1, nullptr, 0, FALSE, FALSE},         // no general settings
  };
  for (const auto& c : cases) {
    // Takes away the general settings and the policy key, which lies below the same root. The Link
    // Loss record is under System and stays for all the cases.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software");
    if (c.general) {
      SetMachineDword(kMachineGeneralKey, u"DisallowProximityLock", c.disallowLock);
      // The two values are written together or not at all, so the last case has no general
      // settings and gets 0 with both outputs FALSE.
      SetMachineDword(kMachineGeneralKey, u"DisallowProximityUnlock", c.disallowUnlock);
    }
    if (c.policyDisableLock >= 0) SetMachineDword(kPolicyKey, u"DisableProxLock", c.policyDisableLock);
    if (c.policyDevice) SetMachineString(kPolicyKey, u"EnableProxDevice", c.policyDevice);
    BOOL lock = 7;
    BOOL unlock = 7;
    SCOPED_TRACE(testing::Message() << c.disallowLock << "/" << c.disallowUnlock << " ble " << c.usingBle);
    EXPECT_EQ(CBtUtils::GetProximityLockState(kPhone, c.usingBle, &lock, &unlock), c.result);
    EXPECT_EQ(lock, c.lock);
    EXPECT_EQ(unlock, c.unlock);
  }
}

TEST_F(ProximityTest, LowEnergyWithoutProximitySupportAllowsNothing) {
  // The phone has neither a characteristic record nor a device in this test, so proximity is not
  // supported. The settings can be read, though, so the result is 1 and the refusal shows only in
  // the two outputs.
  SetMachineDword(kMachineGeneralKey, u"DisallowProximityLock", 0);
  BOOL lock = TRUE;
  BOOL unlock = TRUE;
  EXPECT_EQ(CBtUtils::GetProximityLockState(kPhone, TRUE, &lock, &unlock), 1);
  EXPECT_FALSE(lock);
  EXPECT_FALSE(unlock);
}

TEST_F(ProximityTest, CustomStateIsTheUsersTwoValues) {
  DWORD lock = 9;
  DWORD unlock = 9;
  // Without general settings the call returns 0 and leaves the caller's value alone, which is why
  // lock is still 9.
  EXPECT_EQ(CBtUtils::GetCustomProximityLockState(&lock, &unlock), 0);
  EXPECT_EQ(lock, 9u);
  // One of the two values is enough for the settings to count as present; the missing one reads as
  // 0. The 3 comes back as stored, with no split into classic and low-energy bits.
  SetMachineDword(kMachineGeneralKey, u"DisallowProximityUnlock", 3);
  EXPECT_EQ(CBtUtils::GetCustomProximityLockState(&lock, &unlock), 1);
  EXPECT_EQ(lock, 0u);
  EXPECT_EQ(unlock, 3u);
}

}  // namespace
}  // namespace core_test
