// CBtUtils device tests: low-energy devices by interface and by record, GATT services, Find-Me
// and proximity support, the proximity library, the radio driver and the serial-bus driver.
#include <gtest/gtest.h>

#include <memory>

#include "core/bt_utils.h"
#include "core/proximity_library.h"
#include "core_services_fixture.h"
#include "platform/file/device.h"
#include "platform/text/format.h"

namespace core_test {
namespace {

// The two addresses differ only in the last byte, so a lookup that compared less than the whole
// address would mix them up. The first byte is the most significant: kTag is the device added as
// 0x001122AABBCC.
const BYTE kTag[6] = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
const BYTE kOther[6] = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCD};
constexpr char16_t kDevicesKey[] = u"SYSTEM\\CurrentControlSet\\services\\BTHPORT\\Parameters\\Devices";

// Builds a low-energy device with one GATT service entry for each 16-bit UUID. The paired flag
// matters as much as the list, because an unpaired device offers no interfaces however many
// services it has.
sim::RemoteDevice LeDevice(sim::Address address, bool paired, std::vector<std::uint16_t> services) {
  sim::RemoteDevice d;
  d.address = address;
  d.lowEnergy = true;
  d.paired = paired;
  for (auto uuid : services) d.services.push_back(sim::Service{uuid, "", 0, 0, true, {}});
  return d;
}

// Gives the key of the alert characteristic below one service. The address is written as twelve
// lower-case hex digits without separators, so kTag with "1802" gives
// ...\001122aabbcc\Services\1802\Characteristics\2a06. Registry key names ignore case, so lower
// case here and upper case in kDevicesKey reach the same device record.
std::u16string AlertKey(const BYTE* bda, const char16_t* service) {
  return zel::text::FormatW(
      u"System\\CurrentControlSet\\Services\\BTHPort\\Parameters\\Devices\\%02x%02x%02x%02x%02x%02x\\Services\\%s"
      u"\\Characteristics\\2a06",
      bda[0], bda[1], bda[2], bda[3], bda[4], bda[5], service);
}

class DevicesTest : public CoreServicesFixture {
 protected:
  // Each test starts with a local radio in the simulated world. Without one even a paired device
  // has no interface, as the end of the first test shows.
  void SetUp() override {
    CoreServicesFixture::SetUp();
    m_world->SetRadio(sim::LocalRadio{});
  }
};

TEST_F(DevicesTest, LowEnergyDeviceByInterfaceThenByRecord) {
  m_world->AddDevice(LeDevice(0x001122AABBCCull, true, {}));
  // The answer names its source: 2 for a present interface, 1 for a registry record with the LE
  // value, 0 for neither.
  EXPECT_EQ(CBtUtils::IsLeDevice(kTag), 2);
  EXPECT_EQ(CBtUtils::IsLeDevice(kOther), 0);
  // No device with kOther's address is in the world, so its answer can rise from 0 to 1 only
  // through this record.
  SetMachineDword(std::u16string(kDevicesKey) + u"\\001122AABBCD", u"LE", 1);
  EXPECT_EQ(CBtUtils::IsLeDevice(kOther), 1);
  config_test::CreateKey(HKEY_LOCAL_MACHINE, std::u16string(kDevicesKey) + u"\\001122AABBCE");
  const BYTE noLe[6] = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCE};
  EXPECT_EQ(CBtUtils::IsLeDevice(noLe), 0) << "a record without the LE value";
  // kTag has no registry record to fall back on, so losing the radio takes its answer from 2
  // straight to 0, not to 1.
  m_world->SetRadio(std::nullopt);
  EXPECT_EQ(CBtUtils::IsLeDevice(kTag), 0) << "without a radio the interface is not present";
}

TEST_F(DevicesTest, ServiceSupportIsAnInterfaceOfTheServiceForThatAddress) {
  m_world->AddDevice(LeDevice(0x001122AABBCCull, true, {0x1802}));
  m_world->AddDevice(LeDevice(0x001122AABBCDull, false, {0x1802, 0x1803}));  // not paired: no interfaces
  GUID alert;
  GUID linkLoss;
  CBtUtils::MapUuidToGuid(UINT32{0x1802}, &alert);
  CBtUtils::MapUuidToGuid(UINT32{0x1803}, &linkLoss);
  EXPECT_TRUE(CBtUtils::IsBleServiceSupported(kTag, alert));
  // The two refusals have different causes: kTag has an interface but not this service, while
  // kOther lists the alert service but is not paired.
  EXPECT_FALSE(CBtUtils::IsBleServiceSupported(kTag, linkLoss));
  EXPECT_FALSE(CBtUtils::IsBleServiceSupported(kOther, alert));
}

TEST_F(DevicesTest, FindMeAndProximityPreferTheStacksCharacteristicRecord) {
  // The device offers both services in all the cases below, so a FALSE can come only from the
  // Find-Me switch or from a characteristic record.
  m_world->AddDevice(LeDevice(0x001122AABBCCull, true, {0x1802, 0x1803}));
  // A record counts as writable with GATT property 0x04 (write without response) or 0x08 (write).
  // So 0x0C answers yes, while 0x02 (read), 0x10 (notify) and 0x00 answer no. EnableFindMe affects
  // only Find-Me: with 0 and no records, proximity still answers TRUE.
  struct Case {
    int enableFindMe;     // -1: no general settings
    int alertProperties;  // -1: no characteristic key; -2: a key without "Properties"
    int linkProperties;
    BOOL findMe;
    BOOL prox;
  } cases[] = {
      {-1, -1, -1, TRUE, TRUE},   // no records: the device interfaces answer
      {1, -1, -1, TRUE, TRUE},
      {0, -1, -1, FALSE, TRUE},   // Find-Me switched off
      {1, 0x04, 0x08, TRUE, TRUE},
      {1, 0x02, 0x10, FALSE, FALSE},  // recorded, but not writable: the interface is not asked
      {1, -2, -2, FALSE, FALSE},
      {1, 0x0C, 0x00, TRUE, FALSE},
  };
  for (const auto& c : cases) {
    // Both trees go before each case, since -1 has to mean that the setting or key is really
    // absent and not left over from the case before.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"System");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software");
    if (c.enableFindMe >= 0) SetMachineDword(kMachineGeneralKey, u"EnableFindMe", c.enableFindMe);
    const struct {
      int properties;
      const char16_t* service;
    } records[] = {{c.alertProperties, u"1802"}, {c.linkProperties, u"1803"}};
    for (const auto& r : records) {
      // An existing key without the value is a record that is not writable, so it answers no. With
      // no key at all (-1) the device interface would be asked and answer yes.
      if (r.properties == -2) config_test::CreateKey(HKEY_LOCAL_MACHINE, AlertKey(kTag, r.service));
      // Zero is written as a real value here; only the negative numbers are markers.
      if (r.properties >= 0)
        SetMachineDword(AlertKey(kTag, r.service), u"Properties", static_cast<DWORD>(r.properties));
    }
    SCOPED_TRACE(testing::Message() << c.enableFindMe << " " << c.alertProperties << " " << c.linkProperties);
    EXPECT_EQ(CBtUtils::IsFindMeSupported(kTag), c.findMe);
    EXPECT_EQ(CBtUtils::IsProxSupported(kTag), c.prox);
  }
}

// The proximity library's answers, set per case.
DWORD g_caps = 0;
DWORD g_supported = 0;
// Holds the address last passed to FakeDeviceSupported, so that the test can check the byte order.
BLUETOOTH_ADDRESS g_asked{};
// Module exports are plain function addresses and cannot carry captured state, so the fakes
// exchange their answers with the test through globals.
DWORD FakeGetCaps() { return g_caps; }
DWORD FakeDeviceSupported(BLUETOOTH_ADDRESS address) {
  g_asked = address;
  return g_supported;
}

TEST_F(DevicesTest, GattFromTheInterfaceOrFromTheProximityLibrary) {
  // No device is in the world, so the interface cannot answer and the library decides. TRUE needs
  // the library, both exports, a nonzero caps value and a support value of 4; each other row
  // spoils one of these, the last with 3 instead of 4.
  struct Case {
    bool library;
    bool bothExports;
    DWORD caps;
    DWORD supported;
    BOOL gatt;
  } cases[] = {{false, true, 1, 4, FALSE}, {true, false, 1, 4, FALSE}, {true, true, 0, 4, FALSE},
               {true, true, 1, 4, TRUE},   {true, true, 1, 3, FALSE}};
  for (const auto& c : cases) {
    // Without the reset, a library registered by one case would still be found by the next.
    zel::module::ResetModuleTable();
    if (c.library) {
      zel::module::Exports exports{{BT_PROX_GET_CAPS_EXPORT, zel::module::AsFarProc(&FakeGetCaps)}};
      if (c.bothExports) exports[BT_PROX_DEVICE_SUPPORTED_EXPORT] = zel::module::AsFarProc(&FakeDeviceSupported);
      zel::module::RegisterModule(ZEL_PROXIMITY_LIBRARY_FILE, exports);
    }
    g_caps = c.caps;
    g_supported = c.supported;
    // Cleared for each case, so that a matching address proves a call made in this case.
    g_asked.ullLong = 0;
    EXPECT_EQ(CBtUtils::IsGATT(kTag), c.gatt);
    if (c.gatt) {
      // The byte array is read with its first byte as the most significant: 00 11 22 AA BB CC
      // becomes 0x001122AABBCC.
      EXPECT_EQ(g_asked.ullLong, 0x001122AABBCCull) << "asked with the Windows address";
    }
  }
}

TEST_F(DevicesTest, ProximityLibraryComesFromTheInstallFolder) {
  // The library loads but exports nothing, so the answers are of no interest here; only the
  // requested paths are checked.
  zel::module::RegisterModule(ZEL_PROXIMITY_LIBRARY_FILE, {});
  CBtUtils::IsGATT(kTag);
  // The folder already ends in a backslash, and the expected path has just one before the file
  // name. Before this call no folder is set, and the bare file name is requested.
  SetInstallDir(u"C:\\Prog\\");
  CBtUtils::IsGATT(kTag);
  EXPECT_EQ(LoadedPaths(), (std::vector<std::u16string>{u"ZelProximityLib.dll", u"C:\\Prog\\ZelProximityLib.dll"}));
  m_world->AddDevice(LeDevice(0x001122AABBCCull, true, {}));
  // Forgets the two earlier requests, so that the empty list below speaks only for the last call.
  zel::module::ClearLoadRequests();
  EXPECT_TRUE(CBtUtils::IsGATT(kTag)) << "a present low-energy interface answers first";
  EXPECT_TRUE(LoadedPaths().empty());
}

// The radio driver: answers the state request with a configurable value, or fails it.
class RadioDevice : public zel::file::DeviceHandler {
 public:
  DWORD state = 1;
  DWORD error = ERROR_SUCCESS;
  std::vector<DWORD> codes;
  std::vector<DWORD> access;
  // Opening succeeds in each case, so a failure in the test comes from the request and not from a
  // missing driver.
  DWORD Open(DWORD desiredAccess) override {
    access.push_back(desiredAccess);
    return ERROR_SUCCESS;
  }
  // Completes the request at once. On success the four bytes of state are the output; on an error
  // the output is empty, so the caller has no state value to read.
  void Start(std::shared_ptr<zel::file::IoRequest> request) override {
    codes.push_back(request->ControlCode());
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&state);
    request->Complete(error, error == ERROR_SUCCESS ? std::span<const BYTE>(bytes, 4) : std::span<const BYTE>());
  }
};

TEST_F(DevicesTest, RadioStateFromTheRadioDriverOnWhenTheDriverIsAbsent) {
  // No driver is registered yet, and its absence counts as on. That differs from a driver which is
  // present but fails the request: the last case below gives FALSE.
  EXPECT_TRUE(CBtUtils::IsBtRadioOn());
  auto radio = std::make_shared<RadioDevice>();
  zel::file::RegisterDevice(u"QTXBTUDN", radio);
  // Only the exact value 1 means on; 2 is off although it is not zero. The last row keeps state at
  // 1 to show that the error decides.
  const struct {
    DWORD state;
    DWORD error;
    BOOL on;
  } cases[] = {{1, ERROR_SUCCESS, TRUE}, {0, ERROR_SUCCESS, FALSE}, {2, ERROR_SUCCESS, FALSE},
               {1, ERROR_GEN_FAILURE, FALSE}};
  for (const auto& c : cases) {
    radio->state = c.state;
    radio->error = c.error;
    EXPECT_EQ(CBtUtils::IsBtRadioOn(), c.on);
  }
  zel::file::UnregisterDevice(u"QTXBTUDN");
  // Four cases leave four entries in each list, so one call opens the driver once and sends one
  // request. The first call of the test is not among them, because the driver was not registered
  // then.
  EXPECT_EQ(radio->codes, std::vector<DWORD>(4, 0x017A10C4u));
  EXPECT_EQ(radio->access, std::vector<DWORD>(4, GENERIC_WRITE));
}

TEST_F(DevicesTest, SerialBusDriverIsItsServiceKey) {
  EXPECT_FALSE(CBtUtils::IsZelSerialBusInstalled());
  // The key is created without any values: its existence alone is the answer.
  config_test::CreateKey(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Services\\ZELSERIALBUS");
  EXPECT_TRUE(CBtUtils::IsZelSerialBusInstalled());
}

}  // namespace
}  // namespace core_test
