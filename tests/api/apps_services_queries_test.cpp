// Service queries over the merged list, the GAP wrappers, the imaging tests, and the lookups in
// the connection entries.
#include <gtest/gtest.h>

#include <cstring>

#include "api/apps_services_bip.h"
#include "api/apps_services_connections.h"
#include "api/apps_services_gap.h"
#include "api/apps_services_queries.h"
#include "config/app_leaves.h"
#include "config/connection_settings.h"
#include "tests/api/apps_services_fixture.h"

namespace apps_services_test {
namespace {

// Sits in the unnamed namespace, so the helper of the same name in the list tests does not clash
// with it at link time.
sim::Service Svc(WORD uuid, const char* name, sim::SdpAttributes attributes = {}) {
  return {uuid, name, 3, 0, true, std::move(attributes)};
}

TEST_F(AppsServicesTest, ServiceConnectedByRecordStateOrForNetworkServicesByServiceState) {
  sim::Service lan = Svc(0x1102, "Dial LAN");
  lan.enabled = false;  // known to the stack for its link, but not in the device's list
  SetDeviceServices({Svc(0x1105, "Push"), Svc(0x1106, "Files"), Svc(0x1110, "Intercom"), lan});
  // The device does not list LAN access, so its record can reach the merged list only through this
  // cache entry.
  SeedCache({{0x1102, "Dial LAN"}});
  m_server->SetLinkState(kDevice, 0x1105, ORV_APP_STATE_CONNECTED);
  m_server->SetLinkState(kDevice, 0x1110, ORV_APP_STATE_CONNECTED);
  m_server->SetLinkState(kDevice, 0x1102, ORV_APP_STATE_CONNECTED);
  // A null name accepts any record of the class, while a given name must match exactly, so push
  // does not find Push even though the merge ignores case when it looks for duplicates. 0x1110 is
  // listed and linked, yet still answers FALSE.
  struct Case {
    WORD uuid;
    const char* name;
    BOOL connected;
  } const cases[] = {
      {0x1105, nullptr, TRUE},      {0x1105, "Push", TRUE},   {0x1105, "push", FALSE},  // exact names
      {0x1106, nullptr, FALSE},     {0x1110, nullptr, FALSE},  // in the range, but not a service that is asked
      {0x1100, nullptr, FALSE},     {0x1127, nullptr, FALSE},  {0x1102, "Dial LAN", TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.uuid << " " << (c.name ? c.name : "(any)"));
    EXPECT_EQ(ZELAPPS_IsServiceConnected(m_bda, c.uuid, c.name), c.connected);
  }
  // The loop reads no log, so this check is what ties the TRUE for LAN access to the service state
  // rather than to the state in its record.
  EXPECT_FALSE(m_server->Calls(sim::StackOp::GapGetServiceState).empty()) << "LAN access asked the service state";
}

TEST_F(AppsServicesTest, ServiceInfoNameAndConnectedClassComeFromTheMatchingRecord) {
  SetDeviceServices({Svc(0x1106, "Files"), Svc(0x1105, "Push"), Svc(0x1105, "Push two")});
  m_server->SetLinkState(kDevice, 0x1105, ORV_APP_STATE_CONNECTED);

  tBT_SERVICE_INFO info;
  // Push two is the second record of its class, so a search that stopped at the class would
  // wrongly return Push.
  ASSERT_TRUE(ZELAPPS_GetServiceInfo(m_bda, 0x1105, "Push two", &info));
  EXPECT_STREQ(info.szServiceName, "Push two");
  EXPECT_FALSE(ZELAPPS_GetServiceInfo(m_bda, 0x1101, nullptr, &info));

  WORD uuid = 0;
  ASSERT_TRUE(ZELAPPS_GetConnectedServiceUuid(m_bda, &uuid));
  EXPECT_EQ(uuid, 0x1105);
  // The class is optional output: with a null pointer the call still answers whether some service
  // is connected.
  EXPECT_TRUE(ZELAPPS_GetConnectedServiceUuid(m_bda, nullptr));
  EXPECT_FALSE(ZELAPPS_GetConnectedServiceUuid(m_other, &uuid));

  WString name;
  ASSERT_TRUE(ZELAPPS_GetServiceName(m_bda, 0x1106, name));
  EXPECT_EQ(name, u"Files");
  EXPECT_FALSE(ZELAPPS_GetServiceName(m_bda, 0x1101, name));
  EXPECT_TRUE(name.empty());
}

TEST_F(AppsServicesTest, SerialServiceNameByTheComPortInItsConnectionData) {
  // Two serial records share the class, and the lookup is expected to answer with the one listed
  // first, Sync port. The file transfer record is there to be passed over.
  SetDeviceServices({Svc(0x1101, "Sync port"), Svc(0x1101, "Modem port"), Svc(0x1106, "Files")});
  m_server->SetLinkState(kDevice, 0x1101, ORV_APP_STATE_CONNECTED, "COM12");
  struct Case {
    int port;
    // Port 1 guards against a prefix match, since the text COM1 also begins COM12; the whole
    // number has to agree. 300 and -1 are simply not found.
    bool found;
  } const cases[] = {{12, true}, {1, false}, {300, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    char name[ORV_SERVICE_NAME_LEN];
    // Filled without a terminator, so a failed lookup has to write an empty string itself for the
    // comparison below to hold.
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(ZELAPPS_GetSerialServiceName(m_bda, c.port, name, sizeof name), c.found ? TRUE : FALSE);
    EXPECT_STREQ(name, c.found ? "Sync port" : "");
  }
  // Five bytes hold four characters and the terminator, so Sync port is cut to Sync and the call
  // still reports success.
  char small[5];
  ASSERT_TRUE(ZELAPPS_GetSerialServiceName(m_bda, 12, small, sizeof small));
  EXPECT_STREQ(small, "Sync") << "cut to the caller's buffer";
}

TEST(AppsServicesScan, PortNumberFollowsTheLiteralTextOfTheFormat) {
  // The literal part must match with its case, then one %d is read: COM 17x gives 17, because
  // blanks before the number are skipped and the x ends it. A format with another conversion, or
  // with two, is refused, and so is 99999999999, which does not fit an int.
  struct Case {
    const char16_t* format;
    const char* text;
    bool scanned;
    int port;
  } const cases[] = {
      {u"COM%d", "COM5", true, 5},      {u"COM%d", "COM 17x", true, 17}, {u"COM%d", "com5", false, 0},
      {u"COM%d", "COM", false, 0},      {u"COM%d", "", false, 0},        {u"COM%s", "COM5", false, 0},
      {u"COM%d%d", "COM5", false, 0},   {u"%d", "-3", true, -3},         {u"COM%d", "COM99999999999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int port = 0;
    EXPECT_EQ(orvapiM::ScanPortNumber(c.format, c.text, &port), c.scanned);
    // The port is compared only after a successful scan; what a failed scan leaves in it is not
    // fixed by this test.
    if (c.scanned) {
      EXPECT_EQ(port, c.port);
    }
  }
}

TEST_F(AppsServicesTest, ImagingTestsFollowTheImagingRecordsFeatures) {
  // Camera and printer differ only in their last byte, 0x20 against 0x80, so that byte has to
  // decide between them when the device offers no image push.
  const DEV_CLASS camera = {0x00, 0x06, 0x20};
  const DEV_CLASS phone = {0x5A, 0x02, 0x0C};
  const DEV_CLASS printer = {0x00, 0x06, 0x80};
  // A camera can be pushed to in each row, even without an imaging service; a phone and a printer
  // need the push feature. Row 0x80 allows pulling only, and row 0x20 behaves like a device with
  // no imaging service.
  struct Case {
    const char* name;
    WORD features;  // 0: no imaging service
    BOOL pushPhone, pushCamera, pushPrinter, pull;
  } const cases[] = {
      {"no imaging service", 0, FALSE, TRUE, FALSE, FALSE},
      {"image push", 0x01, TRUE, TRUE, TRUE, FALSE},
      {"remote camera", 0x80, FALSE, TRUE, FALSE, TRUE},
      {"advanced printing only", 0x20, FALSE, TRUE, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<sim::Service> services = {Svc(0x1106, "Files")};
    if (c.features != 0) services.push_back(Svc(0x111B, "Imaging", BipFeatures(c.features)));
    SetDeviceServices(services);
    EXPECT_EQ(ZELAPPS_CanPushImages(m_bda, phone), c.pushPhone);
    EXPECT_EQ(ZELAPPS_CanPushImages(m_bda, camera), c.pushCamera);
    EXPECT_EQ(ZELAPPS_CanPushImages(m_bda, printer), c.pushPrinter);
    EXPECT_EQ(ZELAPPS_CanPullImages(m_bda), c.pull);
    // The mask 0xFFFF asks for any feature at all. For 0x20 the answer is still FALSE, because the
    // merge drops a record that offers nothing but advanced printing.
    EXPECT_EQ(ZELAPPS_HasBipFeature(m_bda, 0xFFFF), c.features != 0 && c.features != 0x20);
  }
}

TEST_F(AppsServicesTest, GapWrappersPassTheClassGuidAndAnswerTheSdk) {
  SetDeviceServices({Svc(0x1101, "Serial Port"), Svc(0x1105, "Push")});
  m_server->SetLinkState(kDevice, 0x1101, ORV_APP_STATE_CONNECTED, "COM4");
  m_server->SetBatteryLevel(kDevice, 70);
  DWORD state = 0;
  char data[ORV_CONNECTION_DATA_LEN] = {};
  ASSERT_EQ(ZELAPPS_GapGetApplicationState(m_bda, 0x1101, "Serial Port", &state, data), ORV_SUCCESS);
  EXPECT_EQ(state, ORV_APP_STATE_CONNECTED);
  EXPECT_STREQ(data, "COM4");
  ASSERT_EQ(ZELAPPS_GapGetServiceState(m_bda, 0x1105, nullptr, &state, nullptr), ORV_SUCCESS);
  // The variable still holds the connected state of the call before, so this also shows that the
  // wrapper overwrites it. The null passed for the connection data is accepted.
  EXPECT_NE(state, ORV_APP_STATE_CONNECTED);
  const auto calls = m_server->Calls(sim::StackOp::GapGetServiceState);
  // Only the service-state request is counted here; the application-state request above goes to
  // the SDK as a different operation.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Text("service"), "00001105-0000-1000-8000-00805f9b34fb") << "the class on the base UUID";

  tBT_CONN_STATS stats{};
  GUID serial{};
  CBtUtils::MapUuidToGuid(UINT32{0x1101}, &serial);
  ASSERT_EQ(ZELAPPS_GapGetConnectionStats(m_bda, serial, nullptr, &stats, 1), ORV_SUCCESS);
  EXPECT_EQ(+stats.wConnected, 1);
  EXPECT_EQ(+stats.wBatteryLevel, 70);

  m_server->ScriptResult(sim::StackOp::GapGetApplicationState, ORV_ERROR_DEVICE_UNKNOWN);
  EXPECT_EQ(ZELAPPS_GapGetApplicationState(m_bda, 0x1101, nullptr, &state, nullptr), ORV_ERROR_DEVICE_UNKNOWN);
}

TEST_F(AppsServicesTest, DeviceConnectedWhenAnActiveConnectionCarriesItsAddress) {
  SetDeviceServices({Svc(0x1105, "Push")});
  // Being listed by the device is not enough; a link has to be active.
  EXPECT_FALSE(ZELAPPS_IsDeviceConnected(m_bda));
  m_server->SetLinkState(kOtherDevice, 0x1105, ORV_APP_STATE_CONNECTED);
  // A link of another device must not count, so the active connections are told apart by address.
  EXPECT_FALSE(ZELAPPS_IsDeviceConnected(m_bda));
  EXPECT_TRUE(ZELAPPS_IsDeviceConnected(m_other));
  m_server->SetLinkState(kDevice, 0x1105, ORV_APP_STATE_CONNECTED);
  EXPECT_TRUE(ZELAPPS_IsDeviceConnected(m_bda));
  m_server->ScriptResult(sim::StackOp::GapGetActiveConnections, ORV_ERROR_NOT_CONNECTED);
  // The link is still up, but when the SDK cannot list the connections the answer falls back to
  // not connected.
  EXPECT_FALSE(ZELAPPS_IsDeviceConnected(m_bda));
}

class AppsConnectionsTest : public AppsServicesTest {
 protected:
  // A failed assertion in here ends only this helper, not the test that called it, so later checks
  // may then fail for want of the entry.
  void AddConnection(const char16_t* name, const BYTE* bda, WORD uuid, DWORD comPort = 0) const {
    GUID guid{};
    CBtUtils::MapUuidToGuid(UINT32{uuid}, &guid);
    const BYTE devClass[3] = {0x5A, 0x02, 0x0C};
    CBTConnectionInfoCfg entry(name, u"Service", guid, bda, devClass, "Device", 0);
    // Only a serial application configuration has a COM port; for other classes the cast gives
    // null and comPort is ignored. It is set before Save so that the saved entry carries it.
    if (auto* serial = dynamic_cast<CBTSPPAppCfg*>(entry.AppCfg())) serial->m_dwComPortNumber = comPort;
    ASSERT_EQ(entry.Save(), ERROR_SUCCESS);
  }
};

TEST_F(AppsConnectionsTest, ConnectionNamesByClassGroupTheLastMatchWinning) {
  AddConnection(u"A dial-up", m_bda, 0x1102);
  AddConnection(u"B network", m_bda, 0x1116);
  AddConnection(u"C other device", m_other, 0x1116);
  AddConnection(u"D group", m_bda, 0x1117);
  AddConnection(u"E files", m_bda, 0x1106);
  // Dial-up and NAP are searched as one group, GN and PANU as another. Asking for 0x1102 passes A
  // dial-up and ends on B network; C comes later but belongs to another device. Asking for 0x1115
  // finds D group, although no entry has that class.
  struct Case {
    WORD uuid;
    const char16_t* name;  // null: none
  } const cases[] = {
      {0x1102, u"B network"}, {0x1116, u"B network"}, {0x1115, u"D group"},
      {0x1117, u"D group"},   {0x1106, u"E files"},   {0x1105, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.uuid);
    // Preset so that the 0x1105 row, which finds nothing, shows the name being cleared.
    WString name = u"stale";
    EXPECT_EQ(ZELAPPS_FindConnectionName(m_bda, c.uuid, name), c.name != nullptr);
    EXPECT_EQ(name, c.name != nullptr ? c.name : u"");
  }
}

TEST_F(AppsConnectionsTest, ComPortAndEntryPresenceByDevice) {
  AddConnection(u"Modem", m_bda, 0x1101, 7);
  AddConnection(u"Modem B", m_other, 0x1101, 9);
  AddConnection(u"Files", m_bda, 0x1106);
  EXPECT_EQ(ZELAPPS_GetConnectionComPort(m_bda, u"Modem"), 7);
  // The entry exists, but name and device address must both match; -1 stands for no port.
  EXPECT_EQ(ZELAPPS_GetConnectionComPort(m_bda, u"Modem B"), -1) << "another device's entry";
  EXPECT_EQ(ZELAPPS_GetConnectionComPort(m_other, u"Modem B"), 9);
  EXPECT_EQ(ZELAPPS_GetConnectionComPort(m_bda, u"Files"), -1) << "file transfer has no COM port";
  EXPECT_EQ(ZELAPPS_GetConnectionComPort(m_bda, nullptr), -1);
  EXPECT_TRUE(ZELAPPS_HasConnectionEntry(m_bda));
  const BYTE stranger[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_FALSE(ZELAPPS_HasConnectionEntry(stranger));
  // A null address is answered with FALSE, just as a null connection name above gives -1.
  EXPECT_FALSE(ZELAPPS_HasConnectionEntry(nullptr));
}

}  // namespace
}  // namespace apps_services_test
