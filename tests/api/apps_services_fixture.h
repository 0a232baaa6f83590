// One test's machine for the apps services: an in-memory registry with application entries,
// a world with one paired device whose services each test sets, a fresh stack server, the
// resource library, and helpers to seed the device's service cache.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/apps_app.h"
#include "api/apps_services_list.h"
#include "config/service_cache_settings.h"
#include "core/bt_utils.h"
#include "core/resource_module.h"
#include "core/rez_utils.h"
#include "package/resource_library/resource_library.h"
#include "package/sdk/orv_conversions.h"
#include "platform/text/utf.h"
#include "sim/stack_server.h"
#include "tests/core/core_services_fixture.h"

namespace apps_services_test {

// Prepares the registry, the simulated devices and the service cache from which the apps services
// build a device's service list. SetUp seeds the application entries and loads a world whose main
// device has no services; a test then calls SetDeviceServices and SeedCache for what it needs and
// reads the outcome through Merged and Names. The application object is shared by the whole
// process, so its SDK object and loaded entries have to be dropped between tests.
// SetDeviceServices also closes the SDK object and resets the server, so links made earlier do not
// survive it.
inline constexpr sim::Address kDevice = 0x00A0C6112233;
inline constexpr sim::Address kOtherDevice = 0x00A0C6445566;
inline constexpr char16_t kApplicationsKey[] = u"Software\\Veltrix\\BTConfig\\Applications";

struct CacheEntry {
  WORD uuid;
  const char* name;
  DWORD sdpAttr = 0;
};

// A uint16 attribute 0x0311 value as the device sends it.
inline sim::SdpAttributes BipFeatures(WORD features) {
  // 0x09 is the SDP header of a 16-bit unsigned integer, whose value follows high byte first:
  // features 0x0102 become 09 01 02.
  return {{0x0311, {0x09, static_cast<std::uint8_t>(features >> 8), static_cast<std::uint8_t>(features)}}};
}

class AppsServicesTest : public core_test::CoreServicesFixture {
 protected:
  void SetUp() override {
    CoreServicesFixture::SetUp();
    // Resource state is cleared before the library is registered, so that a module or handle left
    // by an earlier test is not used in its place.
    ASSERT_TRUE(zel::core::ResetResourceGuardForTest());
    AfxSetResourceHandle(nullptr);
    zel::package::RegisterResourceLibrary();
    SetInstallDir(u"C:\\Prog\\");
    zel::package::sdk::FromSimAddress(kDevice, m_bda);
    zel::package::sdk::FromSimAddress(kOtherDevice, m_other);
    SeedApplications({{0x1101, u"Serial Port"},
                      {0x1102, u"LAN Access"},  // the application object adds NAP, GN and PANU
                      {0x1105, u"Object Push"},
                      {0x1106, u"File Transfer"},
                      {0x1108, u"Headset"},
                      {0x1112, u"Audio Gateway"},
                      {0x111B, u"Imaging"},
                      {0x111E, u"Hands-Free"}});
    // Gives each test a loaded world and a fresh server even if it never sets services itself.
    SetDeviceServices({});
  }
  void TearDown() override {
    // Closed here while m_server still exists; as a member it is destroyed only after TearDown.
    orvapiM::TheZelAppsApp().CloseOrvApi();
    orvapiM::TheZelAppsApp().ClearAppConfigs();
    AfxSetResourceHandle(nullptr);
    CoreServicesFixture::TearDown();
  }

  // Entries go under subkeys 0, 1, 2 and so on. A second call starts at 0 again and overwrites, so
  // a shorter list leaves the higher-numbered entries of the earlier one in place.
  static void SeedApplications(const std::vector<std::pair<WORD, std::u16string>>& apps) {
    int n = 0;
    for (const auto& [uuid, name] : apps) {
      const std::u16string key = std::u16string(kApplicationsKey) + u"\\" + zel::text::Utf8ToUtf16(std::to_string(n++));
      char guid[64];
      // Puts the short UUID into the Bluetooth base UUID: 0x1101 becomes
      // {00001101-0000-1000-8000-00805F9B34FB}.
      std::snprintf(guid, sizeof guid, "{%08X-0000-1000-8000-00805F9B34FB}", uuid);
      config_test::SetDword(HKEY_CURRENT_USER, key, u"UUID", uuid);
      config_test::SetValue(HKEY_CURRENT_USER, key, u"GUID", REG_SZ,
                            config_test::WideBytes(zel::text::Utf8ToUtf16(guid), true));
      config_test::SetValue(HKEY_CURRENT_USER, key, u"Name", REG_SZ, config_test::WideBytes(name, true));
    }
    // The application object gets its entries from the registry, so the load has to follow the
    // writes.
    orvapiM::TheZelAppsApp().LoadAppConfigs();
  }

  // The device's services in the world and a fresh server (no links) and SDK object.
  void SetDeviceServices(std::vector<sim::Service> services) {
    sim::RemoteDevice device;
    device.address = kDevice;
    device.name = "Camera phone";
    device.paired = device.remembered = true;
    device.services = std::move(services);
    sim::RemoteDevice other;
    other.address = kOtherDevice;
    other.name = "Other";
    other.paired = other.remembered = true;
    other.services = {{0x1105, "Object Push", 9, 0, true, {}}};
    sim::LocalRadio radio;
    radio.address = 0x025A11C00001;
    radio.name = "WORKSTATION";
    sim::Scenario scenario;
    scenario.radio = radio;
    scenario.devices = {device, other};
    ASSERT_TRUE(m_world->Load(scenario));
    // The SDK object goes before the server is reset, so that it does not live on with a session
    // from the old server state.
    orvapiM::TheZelAppsApp().CloseOrvApi();
    m_server->Reset();
  }

  void SeedCache(const std::vector<CacheEntry>& entries) const {
    // Old entries are removed first, so the device's cache holds just what the test lists; an
    // empty list leaves it empty.
    ASSERT_TRUE(PurgeServiceCache(m_bda));
    for (const CacheEntry& e : entries) {
      CBTServiceCacheCfg entry(m_bda, e.name, e.uuid);
      entry.m_dwSdpAttr = e.sdpAttr;
      ASSERT_EQ(entry.Save(), ERROR_SUCCESS) << e.name;
    }
  }

  std::vector<tBT_SERVICE_INFO> Merged(BOOL fAll = FALSE, BOOL fCacheOnly = FALSE, OrvRc* pRc = nullptr) const {
    std::vector<tBT_SERVICE_INFO> records(ORV_MAX_SERVICE_RECORDS);
    // Starts at 0, so a call that fails without setting it yields an empty list.
    DWORD count = 0;
    const OrvRc rc =
        ZELAPPS_GapGetAvailableServices(m_bda, &count, ORV_MAX_SERVICE_RECORDS, records.data(), fAll, fCacheOnly);
    if (pRc != nullptr) *pRc = rc;
    // Cuts the buffer to the records reported. The limit keeps a larger count from growing the
    // vector with blank records.
    records.resize(std::min<DWORD>(count, ORV_MAX_SERVICE_RECORDS));
    return records;
  }

  static std::vector<std::string> Names(const std::vector<tBT_SERVICE_INFO>& records) {
    std::vector<std::string> names;
    // Keeps the order of the records, so comparing the names also checks how the list is sorted.
    for (const auto& r : records) names.emplace_back(r.szServiceName);
    return names;
  }

  sim::ScopedStackServer m_server;
  BYTE m_bda[ORV_BD_ADDR_LEN] = {};
  BYTE m_other[ORV_BD_ADDR_LEN] = {};
};

}  // namespace apps_services_test
