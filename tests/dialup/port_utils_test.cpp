// The COM-port and modem lists: Bluetooth hardware ids, the COM port database's bits, records
// the device library should not have given, a missing library, and the stand-in's lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialup/port_utils.h"
#include "package/device_library/device_library.h"
#include "platform/module/module_registry.h"
#include "platform/registry/registry.h"
#include "platform/setupapi/modem_keys.h"
#include "sim/world.h"
#include "tests/dialup/dialup_test_support.h"

namespace {

using dialuptest::DialupTest;

// What the test's own device library returns.
std::vector<ZELDEVICE_PORT> g_ports;
std::vector<ZELDEVICE_MODEM> g_modems;
DWORD g_result = 0;

// On entry *count is the room in records, and on return the number claimed. The records are filled
// in even when g_result reports a failure, so a caller has to look at the result before it uses
// them.
DWORD TestGetPorts(ZELDEVICE_PORT* records, DWORD* count) {
  for (size_t i = 0; i < g_ports.size() && i < *count; ++i) records[i] = g_ports[i];
  *count = static_cast<DWORD>(g_ports.size());  // may claim more than the room, as a faulty library would
  return g_result;
}

DWORD TestGetModems(ZELDEVICE_MODEM* records, DWORD* count) {
  for (size_t i = 0; i < g_modems.size() && i < *count; ++i) records[i] = g_modems[i];
  *count = static_cast<DWORD>(g_modems.size());
  return g_result;
}

// snprintf cuts an overlong id to the field and terminates it, so a record from here is
// well-formed until a test damages it.
ZELDEVICE_PORT Port(DWORD number, const char* hardwareId) {
  ZELDEVICE_PORT p{};
  std::snprintf(p.szName, sizeof p.szName, "port %u", number);
  std::snprintf(p.szHardwareId, sizeof p.szHardwareId, "%s", hardwareId);
  p.dwPortNumber = number;
  return p;
}

ZELDEVICE_MODEM Modem(const char* name) {
  ZELDEVICE_MODEM m{};
  std::snprintf(m.szName, sizeof m.szName, "%s", name);
  return m;
}

// Puts the two functions above in the module table under the device library's name, so the classes
// under test load them as they would the library.
class PortUtilsTest : public DialupTest {
 protected:
  void SetUp() override {
    DialupTest::SetUp();
    // These lists are globals and outlive the fixture object, so each test has to start by
    // emptying them.
    g_ports.clear();
    g_modems.clear();
    g_result = 0;
    zel::module::RegisterModule(ZELDEVICE_LIBRARY_NAME,
                                {{ZELDEVICE_GET_PORTS, zel::module::AsFarProc(&TestGetPorts)},
                                 {ZELDEVICE_GET_MODEMS, zel::module::AsFarProc(&TestGetModems)}});
  }
  void TearDown() override {
    // This removes the test's own table too: the missing-library test calls it for that purpose
    // and then expects Refresh to return 1.
    zel::package::UnregisterDeviceLibrary();
    DialupTest::TearDown();
  }
  // Stores the bytes as the port database's raw bit array. Bit b of byte n stands for COM(8n + b +
  // 1), so 0x05 in byte 0 marks COM1 and COM3.
  void SetComDb(std::vector<BYTE> bits) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, zel::setupapi::kComNameArbiterKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"ComDB", 0, REG_BINARY, bits.data(), static_cast<DWORD>(bits.size()));
    RegCloseKey(key);
  }
};

TEST_F(PortUtilsTest, BluetoothHardwareIdsWithAndWithoutBusPorts) {
  // The expected values treat the known ids as parts of a longer string: a leading "x" or a
  // trailing "\0001" changes nothing, while a change of letter case does.
  struct Case {
    const char* hardwareId;
    bool bluetooth;
    bool withBusPorts;
  } cases[] = {
      {"{95C7A0A0-3094-11D7-A202-00508B9D7D5A}\\BLUETOOTHPORT", true, true},
      {"x{95C7A0A0-3094-11D7-A202-00508B9D7D5A}\\BLUETOOTHPORT\\0001", true, true},
      {"Root\\Bluecomm", true, true},
      {"ROOT\\BLUECOMM", false, false},  // the ids compare exactly
      {"BLUETOOTH_BUS\\BLUETOOTHPORT", false, true},
      {"ACPI\\PNP0501", false, false},
  };
  for (const Case& c : cases) {
    g_ports = {Port(4, c.hardwareId)};
    CBtPortUtils plain;
    ASSERT_EQ(plain.Refresh(), 0u);
    EXPECT_EQ(plain.IsBluetooth(4), c.bluetooth) << c.hardwareId;
    // The same record goes to a second object that differs in m_fBusPorts alone, so a different
    // answer can come from nothing but that flag.
    CBtPortUtils bus;
    bus.m_fBusPorts = true;
    ASSERT_EQ(bus.Refresh(), 0u);
    EXPECT_EQ(bus.IsBluetooth(4), c.withBusPorts) << c.hardwareId;
  }
}

TEST_F(PortUtilsTest, ComDbBitsMarkPortsInUseThatTheLibraryDidNotReport) {
  g_ports = {Port(3, ZELDEVICE_BLUETOOTH_PORT_ID)};
  std::vector<BYTE> bits(32, 0);
  bits[0] = 0x05;    // COM1 and COM3
  // Bits 5 to 7 of byte 15 give 15 * 8 + 5 + 1 = 126, then 127 and 128. COM126 is the highest port
  // the list keeps, so two of the three bits have no effect.
  bits[15] = 0xE0;   // COM126, COM127, COM128
  bits[16] = 0xFF;   // beyond the 16 bytes read
  SetComDb(bits);
  CBtPortUtils ports;
  ASSERT_EQ(ports.Refresh(), 0u);
  // COM3 is both in the library's record and in the bit array, and counts once.
  EXPECT_EQ(ports.Count(), 3u);  // COM1, COM3, COM126
  EXPECT_TRUE(ports.IsInUse(1));
  EXPECT_FALSE(ports.IsBluetooth(1));
  EXPECT_TRUE(ports.IsBluetooth(3));  // the library's record keeps its flag
  EXPECT_TRUE(ports.IsInUse(126));
  EXPECT_FALSE(ports.IsInUse(127));
  EXPECT_TRUE(ports.IsFree(2));
  EXPECT_EQ(ports.FirstFreeIndex(1), 2);
  // The second argument picks Bluetooth (1) or other ports (0), and 0 as the result means none was
  // found, as no COM port has that number.
  EXPECT_EQ(ports.FindPort(0, 1), 3u);
  EXPECT_EQ(ports.FindPort(0, 0), 1u);
  EXPECT_EQ(ports.FindPort(4, 1), 0u);
  ports.Clear(3);
  EXPECT_TRUE(ports.IsFree(3));
  EXPECT_FALSE(ports.IsBluetooth(3));
  // A number outside the list is neither free nor in use, so a caller cannot take the negation of
  // one answer for the other.
  for (int bad : {-1, 127, 128, 1000}) {
    EXPECT_FALSE(ports.IsFree(bad)) << bad;
    EXPECT_FALSE(ports.IsBluetooth(bad)) << bad;
    EXPECT_FALSE(ports.IsInUse(bad)) << bad;
  }
  EXPECT_EQ(ports.FirstFreeIndex(127), 0);
}

TEST_F(PortUtilsTest, RecordsOutsideTheirBoundsAreIgnored) {
  ZELDEVICE_PORT unterminated = Port(7, "Root\\Bluecomm");
  // Overwrites the whole name field, terminator included. The port number and hardware id stay
  // valid, so the record can be refused for its name alone.
  std::memset(unterminated.szName, 'x', sizeof unterminated.szName);
  // The numbers 0, 127 and 200 lie outside 1 to 126 and the fourth record has no terminated name,
  // which leaves COM8.
  g_ports = {Port(0, "Root\\Bluecomm"), Port(127, "Root\\Bluecomm"), Port(200, "Root\\Bluecomm"), unterminated,
             Port(8, "Root\\Bluecomm")};
  CBtPortUtils ports;
  ASSERT_EQ(ports.Refresh(), 0u);
  EXPECT_EQ(ports.Count(), 1u);
  EXPECT_TRUE(ports.IsBluetooth(8));
  EXPECT_TRUE(ports.IsFree(7));
  // TestGetPorts claims 200 records but copies no more than fit. They all name COM9, so the count
  // is 1, which also shows that COM8 from the first Refresh is gone.
  g_ports.assign(200, Port(9, "Root\\Bluecomm"));  // claims more records than the room
  ASSERT_EQ(ports.Refresh(), 0u);
  EXPECT_EQ(ports.Count(), 1u);
}

TEST_F(PortUtilsTest, ModemsNamedBluetoothInThatCase) {
  g_modems = {Modem("Standard Modem over Bluetooth link"), Modem("Agere Soft Modem"), Modem("bluetooth modem")};
  CBtModemUtils modems;
  // No Refresh comes before this: a new object answers with the library's modems by itself.
  EXPECT_EQ(modems.Count(), 3u);
  EXPECT_TRUE(modems.IsBluetooth(0));
  EXPECT_FALSE(modems.IsBluetooth(1));
  EXPECT_FALSE(modems.IsBluetooth(2));
  EXPECT_FALSE(modems.IsBluetooth(3));
  // Here the Bluetooth choice is the first argument and the starting index the second, the reverse
  // of FindPort. Index 0 is a valid modem, so "not found" is kModems instead of 0.
  EXPECT_EQ(modems.Find(1, 0), 0);
  EXPECT_EQ(modems.Find(1, 1), CBtModemUtils::kModems);
  EXPECT_EQ(modems.Find(0, 1), 1);
}

TEST_F(PortUtilsTest, MissingOrFailingLibraryGivesOneAndEmptyLists) {
  g_ports = {Port(4, "Root\\Bluecomm")};
  g_modems = {Modem("Bluetooth modem")};
  // The records above are still delivered along with this code, so the empty list shows that a
  // failure discards them. The library's own 5 does not come through: Refresh returns 1, as it
  // does for a missing library.
  g_result = 5;
  CBtPortUtils failing;
  EXPECT_EQ(failing.Refresh(), 1u);
  EXPECT_EQ(failing.Count(), 0u);
  zel::package::UnregisterDeviceLibrary();
  CBtPortUtils ports;
  EXPECT_EQ(ports.Refresh(), 1u);
  EXPECT_TRUE(ports.IsFree(4));
  CBtModemUtils modems;
  EXPECT_EQ(modems.Refresh(), 1u);
  EXPECT_EQ(modems.Count(), 0u);
}

TEST_F(PortUtilsTest, StandInListsComOneAndTheWorldsModems) {
  sim::ScopedWorld world;
  sim::RemoteDevice phone;
  phone.address = 0x025a11c01001;
  // The modem description has to exist before its members can be set through the arrow.
  phone.modem = sim::ModemDescription{};
  phone.modem->port = 5;
  phone.modem->friendlyName = "Standard Modem over Bluetooth link #2";
  ASSERT_TRUE(world->AddDevice(phone));
  // Takes the place of the test functions that SetUp registered, so g_ports and g_modems play no
  // part from here on.
  zel::package::RegisterDeviceLibrary();
  zel::setupapi::InstallModemKeys();
  CBtPortUtils ports;
  ASSERT_EQ(ports.Refresh(), 0u);
  // COM1 and the phone's COM5, the latter marked as Bluetooth.
  EXPECT_EQ(ports.Count(), 2u);
  EXPECT_TRUE(ports.IsInUse(1));
  EXPECT_FALSE(ports.IsBluetooth(1));
  EXPECT_TRUE(ports.IsBluetooth(5));
  CBtModemUtils modems;
  ASSERT_EQ(modems.Count(), 1u);
  EXPECT_STREQ(modems.At(0).modem.szName, "Standard Modem over Bluetooth link #2");
  EXPECT_TRUE(modems.IsBluetooth(0));
}

}  // namespace
