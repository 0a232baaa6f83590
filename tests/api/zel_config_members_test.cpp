// The members Initialize builds on: installed services and the PAN switch, the dial-up
// connection test and its notification thread, and the PIM lists.
#include <thread>

#include "api/instance_list.h"
#include "config/app_service_settings.h"
#include "config/device_address.h"
#include "package/event_trace/event_trace_library.h"
#include "package/resource_library/resource_library.h"
#include "platform/ras/ras.h"
#include "platform/text/format.h"
#include "tests/api/api_test_world.h"
#include "tests/config/config_test_support.h"

namespace api_test {
namespace {

using namespace orvapiM;

// These tests prepare registry entries, simulated services or dial-up connections, run Initialize,
// and read what the instance made of them. Order matters: services, switches and PIM entries are
// set up before Initialize, which reads them. The dial-up test then ends a connection and waits
// for the instance's own thread to report it. The last test leaves ZELConfig aside and checks the
// list that hands out instance indices and pins.
class MembersTest : public ApiTest {
 protected:
  static void SetGeneral(const std::u16string& name, DWORD value) {
    config_test::SetDword(HKEY_CURRENT_USER, u"Software\\Veltrix\\BTConfig\\General", name, value);
  }
  // Writes a service entry marked with 0x1103, the dial-up networking class. The status is text:
  // either the decimal address of the connected device or a word such as NotConnected.
  static void SetDunStatus(const std::u16string& status) {
    const std::u16string path = std::u16string(kApplicationsKeyPath) + u"\\0007";
    config_test::SetDword(HKEY_CURRENT_USER, path, u"UUID", 0x1103);
    config_test::SetValue(HKEY_CURRENT_USER, path, u"Status", REG_SZ, config_test::WideBytes(status, true));
  }
  // The subkey's number becomes the PIM's identifier in the lists. An empty folder writes no value
  // at all, so the missing-value case is covered too.
  static void AddPim(const std::u16string& number, std::initializer_list<std::pair<const char16_t*, DWORD>> flags,
                     const std::u16string& contactFolder = u"") {
    const std::u16string path = u"Software\\Veltrix\\BTConfig\\Pims\\Installed\\" + number;
    for (const auto& [name, value] : flags) config_test::SetDword(HKEY_CURRENT_USER, path, name, value);
    if (!contactFolder.empty())
      config_test::SetValue(HKEY_CURRENT_USER, path, u"ContactFolderName", REG_SZ,
                            config_test::WideBytes(contactFolder, true));
  }
};

TEST_F(MembersTest, InstalledServicesFollowTheDeviceAndThePanSwitch) {
  SaveDeviceRecord(kHeadset, "Headset");
  for (DWORD easyBits : {0u, 1u}) {
    // The check below also expects the PAN trace to be absent, so traces from the pass before must
    // go first.
    zel::package::ClearEventTraceCalls();
    SetGeneral(u"EnableEasyBits", easyBits);
    // The service must be added before Initialize, which takes the installed flags from the
    // device.
    m_world->UpdateDevice(kHeadset, [](sim::RemoteDevice& d) {
      d.services.push_back({0x1115, "PANU", 0, 15, true, {}});
    });
    ZELConfig config(kHeadset);
    ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
    // Hands-free alone makes the headset flag too.
    EXPECT_TRUE(config.isHandsFreeInstalled());
    EXPECT_TRUE(config.isHeadsetInstalled());
    EXPECT_TRUE(config.isAudioSinkInstalled());
    EXPECT_FALSE(config.isFTPInstalled());
    EXPECT_EQ(config.isPANInstalled(), easyBits != 0);
    EXPECT_EQ(Traced("PAN/NAP disabled by registry"), easyBits == 0);
    // Takes the service out again so that the next pass adds it once and not twice.
    m_world->UpdateDevice(kHeadset, [](sim::RemoteDevice& d) { d.services.pop_back(); });
  }
}

TEST_F(MembersTest, GetServiceStateAsksForTheClassWithTheRolesIdentifier) {
  SaveDeviceRecord(kPhone, "Mira's phone");
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  ASSERT_TRUE(m_server->SimulateRemoteLinkChange(kPhone, 0x111F, true));
  // Lets the server finish handling the link change before the state is queried.
  m_server->WaitIdle();
  const Guid headset = {0x00001108, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
  EXPECT_EQ(config.GetServiceState(headset, 0x111F, u""), ZEL_ITEM_STATE_CONNECTED);
  // The GUID passed in says 0x1108, but the role identifier replaces its first field: 0x1112 is
  // queried as 00001112 with the rest unchanged.
  EXPECT_EQ(config.GetServiceState(headset, 0x1112, u""), ZEL_ITEM_STATE_DISCONNECTED);
  const sim::StackCall last = m_server->Calls(sim::StackOp::GapGetApplicationState).back();
  EXPECT_EQ(last.Text("service"), "00001112-0000-1000-8000-00805f9b34fb");
  // An unknown device: no query at all.
  ZELConfig stranger(0x0000DEADBEEF);
  // Counted just before the call, so equal counts prove that no query was sent.
  const size_t queries = m_server->Calls(sim::StackOp::GapGetApplicationState).size();
  EXPECT_EQ(stranger.GetServiceState(headset, 0x1108, u""), ZEL_ITEM_STATE_DISCONNECTED);
  EXPECT_EQ(m_server->Calls(sim::StackOp::GapGetApplicationState).size(), queries);
}

TEST_F(MembersTest, TheDialupStateFollowsTheDevicesConnectionEntry) {
  // The record's name differs from the entry's on purpose. Without the slash and the colon it
  // reads "Mira'sphone 2", which equals "MIRA'SPHONE 2" when case is ignored.
  SaveDeviceRecord(kPhone, "Mira's/phone: 2");
  // The matching status is needed as well: the entry's name alone does not make the connection
  // this device's.
  SetDunStatus(zel::text::FormatW(u"%llu", static_cast<unsigned long long>(kPhone)));
  // An unrelated connection that must be passed over, and that must not keep the state connected
  // once the device's own has ended.
  const HRASCONN other = zel::ras::AddConnection(u"Office");
  const HRASCONN connection = zel::ras::AddConnection(u"MIRA'SPHONE 2");
  StatusRecorder status;
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  EXPECT_EQ(config.getDialupConnectionState(), ZEL_ITEM_STATE_CONNECTED);
  EXPECT_TRUE(Traced("-ZELConfig::isconnectionActive returns true"));
  config.SetCallbacks(status.Callback(), UserData(3), nullptr, UserData());
  // The connection ends: the instance's thread hears it and tells the caller.
  ASSERT_TRUE(zel::ras::EndConnection(connection));
  // The callback comes from another thread, so the test polls for it before reading the recorded
  // call.
  ASSERT_TRUE(WaitUntil([&] { return status.Count() == 1; }));
  EXPECT_EQ(config.getDialupConnectionState(), ZEL_ITEM_STATE_DISCONNECTED);
  EXPECT_EQ(status.Calls()[0].userData, 3);
  EXPECT_EQ(status.Calls()[0].status, 0);
  zel::ras::EndConnection(other);
}

TEST_F(MembersTest, AConnectionOfTheEntryForAnotherDeviceIsNotThisDevicesConnection) {
  SaveDeviceRecord(kPhone, "Mira");
  // The entry name matches here, but the status does not name this device, so the state stays
  // disconnected.
  SetDunStatus(u"NotConnected");
  zel::ras::AddConnection(u"Mira");
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  EXPECT_EQ(config.getDialupConnectionState(), ZEL_ITEM_STATE_DISCONNECTED);
  // The trace prints only the low 32 bits of the address: 0x025A11C02001 would appear as 11c02001.
  EXPECT_TRUE(Traced(zel::text::FormatA("-ZELConfig::isconnectionActive bda %x", static_cast<DWORD>(kPhone))));
}

TEST_F(MembersTest, ManyConnectionsGrowTheEnumerationBuffer) {
  SaveDeviceRecord(kPhone, "Mira");
  SetDunStatus(zel::text::FormatW(u"%llu", static_cast<unsigned long long>(kPhone)));
  // With the matching entry added last there are seven connections, so the match depends on the
  // full list being read.
  for (int i = 0; i < 6; ++i) zel::ras::AddConnection(zel::text::FormatW(u"Entry %d", i));
  zel::ras::AddConnection(u"mira");
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  EXPECT_EQ(config.getDialupConnectionState(), ZEL_ITEM_STATE_CONNECTED);
}

TEST_F(MembersTest, InstalledPimsFillTheListsOfTheStoresTheyTake) {
  SaveDeviceRecord(kPhone, "Mira");
  AddPim(u"1", {{u"BusinessCards", 1}, {u"CalendarItems", 1}}, u"Contacts");
  // A flag stored as 0 counts as not taken, so PIM 3 must not appear in the message list.
  AddPim(u"3", {{u"BusinessCards", 1}, {u"Notes", 1}, {u"EmailMessages", 0}});
  AddPim(u"9", {{u"EmailMessages", 1}});
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  const auto& strings = zel::package::ResourceLibraryStrings();
  EXPECT_EQ(config.m_PhoneStorePIMs, (std::vector<std::u16string>{strings.at(5181), strings.at(5178)}));
  // The phone lists run in parallel: index 0 is PIM 1 in each of them and index 1 is PIM 3. Code
  // that changes one list must keep the others in step.
  EXPECT_EQ(config.m_PhoneStorePIMIDs, (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(config.m_PhoneStoreFolders, (std::vector<std::u16string>{u"Contacts", u""}));
  EXPECT_EQ(config.m_PhoneFolderSelectionAllowed, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(config.m_CalendarStorePIMIDs, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(config.m_NotesStorePIMIDs, (std::vector<std::uint32_t>{3}));
  // A PIM the package does not know has no name.
  EXPECT_EQ(config.m_MessageStorePIMs, (std::vector<std::u16string>{u""}));
  EXPECT_EQ(config.GetAvailablePIMs(), CONFIG_SUCCESS);
  // A repeated call refills the lists and does not append, so there are still two entries and not
  // four.
  EXPECT_EQ(config.m_PhoneStorePIMIDs.size(), 2u);
}

TEST(InstanceList, IndicesStayAndRemovalWaitsForPinsOfOtherThreads) {
  InstanceList list;
  // Made-up addresses are enough because the test only compares these pointers and never uses the
  // objects behind them.
  auto* a = reinterpret_cast<ZELConfig*>(0x1000);
  auto* b = reinterpret_cast<ZELConfig*>(0x2000);
  const DWORD ia = list.Add(a);
  const DWORD ib = list.Add(b);
  EXPECT_EQ(ib, ia + 1);
  std::atomic<bool> pinned{false};
  std::atomic<bool> release{false};
  std::thread holder([&] {
    // The pin lives until the lambda ends, so the entry stays pinned while this thread spins on
    // the release flag.
    InstancePin pin = list.Pin(ia);
    pinned = true;
    while (!release.load()) std::this_thread::yield();
  });
  while (!pinned.load()) std::this_thread::yield();
  std::atomic<bool> removed{false};
  std::thread remover([&] {
    list.Remove(ia, a);
    removed = true;
  });
  // The remover takes the entry out at once (no new pin), then waits for the holder's pin.
  while (list.Pin(ia)) std::this_thread::yield();
  // Gives the remover many chances to finish too early; removed must still be false after them.
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
  EXPECT_FALSE(removed.load());
  // Must come before both joins: the holder ends only after this, and the remover only after the
  // holder's pin is gone.
  release = true;
  holder.join();
  remover.join();
  EXPECT_TRUE(removed.load());
  InstancePin pin = list.Pin(ib);
  ASSERT_TRUE(pin);
  EXPECT_EQ(&*pin, b);
  // Removal from the thread that holds a pin does not wait for itself.
  list.Remove(ib, b);
  // No entry can be pinned any more, yet the size stays 2: removal empties a slot without closing
  // the gap, which keeps the other indices valid.
  EXPECT_EQ(list.PinAll().size(), 0u);
  EXPECT_EQ(list.Size(), 2u);
}

}  // namespace
}  // namespace api_test
