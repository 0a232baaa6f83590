// The merged service list: records and order under each filter, imaging features by platform,
// cache entries merged, skipped and raised to connected, the SDK's failures, and capacities.
#include <gtest/gtest.h>

#include <cstring>

#include "api/apps_services_apps.h"
#include "tests/api/apps_services_fixture.h"

namespace apps_services_test {
namespace {

using zel::system::OsVersion;
// Windows 2000 is NT 5.0, one minor step below Windows XP's 5.1, so it stands for the platforms on
// which the merge accepts fewer imaging features.
const OsVersion kWindows2000{.platformId = VER_PLATFORM_WIN32_NT, .major = 5, .minor = 0};

// The cases vary only the class, the name and the attributes. The attribute list is taken by value
// and moved into the service, so a caller's temporary is not copied again.
sim::Service Svc(WORD uuid, const char* name, sim::SdpAttributes attributes = {}) {
  return {uuid, name, 3, 0, true, std::move(attributes)};
}

// One row of the merge table: what the device lists, what the cache holds, the platform and the
// filter switch. The expected names are compared as a vector, so their order counts as much as
// their presence.
struct MergeCase {
  const char* name;
  std::vector<sim::Service> sdk;
  std::vector<CacheEntry> cache;
  bool oldPlatform;
  BOOL all;
  std::vector<std::string> expected;
};

TEST_F(AppsServicesTest, MergedListRecordsAndOrderUnderEachFilter) {
  // Four network classes plus file transfer, which no network rule touches. With the filter on,
  // NAP leaves only itself and Files; with all set, the five come back in the device's order.
  const std::vector<sim::Service> network = {Svc(0x1102, "Dial LAN"), Svc(0x1116, "NAP"), Svc(0x1117, "GN"),
                                             Svc(0x1115, "PANU"), Svc(0x1106, "Files")};
  // The network rows show a ranking of NAP, LAN access, GN, PANU, where a class that is present
  // hides those ranked after it. In the duplicates row, FILES matches Files and the unnamed 0x1101
  // matches the record already listed as Serial Port. Push is new, 0x1303 has no application
  // entry, and the unnamed 0x1105 becomes Object Push, which differs from Push and so stays.
  const MergeCase cases[] = {
      {"NAP and LAN access hide LAN access, GN and PANU", network, {}, false, FALSE, {"NAP", "Files"}},
      {"all keeps every network service", network, {}, false, TRUE, {"Dial LAN", "NAP", "GN", "PANU", "Files"}},
      {"LAN access hides GN and PANU", {Svc(0x1115, "PANU"), Svc(0x1102, "Dial LAN"), Svc(0x1117, "GN")}, {}, false,
       FALSE, {"Dial LAN"}},
      {"GN alone hides PANU", {Svc(0x1115, "PANU"), Svc(0x1117, "GN")}, {}, false, FALSE, {"GN"}},
      {"hands-free hides headset even with all", {Svc(0x1108, "Headset"), Svc(0x111E, "Car kit")}, {}, false, TRUE,
       {"Car kit"}},
      {"no application entry drops the record; an empty name takes the application's",
       {Svc(0x1303, "Video"), Svc(0x1105, "")}, {}, false, FALSE, {"Object Push"}},
      {"imaging with advanced printing only is dropped", {Svc(0x111B, "Printer BIP", BipFeatures(0x20))}, {}, false,
       FALSE, {}},
      {"imaging with image pull is kept", {Svc(0x111B, "Camera BIP", BipFeatures(0x10))}, {}, false, FALSE,
       {"Camera BIP"}},
      {"image pull alone is dropped before Windows XP", {Svc(0x111B, "Camera BIP", BipFeatures(0x10))}, {}, true,
       FALSE, {}},
      {"cache entries follow, duplicates (any case, or unnamed with the application's name) skipped",
       {Svc(0x1106, "Files"), Svc(0x1101, "")},
       {{0x1106, "FILES"}, {0x1101, ""}, {0x1105, "Push"}, {0x1303, "Video"}, {0x1105, ""}},
       false, FALSE, {"Files", "Serial Port", "Push", "Object Push"}},
      {"cached headset with attributes, and cached imaging without usable features, are skipped", {},
       {{0x1108, "Headset", 1}, {0x111B, "Print", 0x20}, {0x111B, "Push", 0x0F}, {0x1108, "Plain headset"}}, false,
       FALSE, {"Push", "Plain headset"}},
      {"cached network services are filtered like listed ones", {Svc(0x1116, "NAP")}, {{0x1102, "Cached LAN"}},
       false, FALSE, {"NAP"}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetDeviceServices(c.sdk);
    SeedCache(c.cache);
    // The platform outlives an iteration, so each row sets it again; without this the Windows 2000
    // row would also change the rows after it.
    zel::system::SetOsVersion(c.oldPlatform ? kWindows2000 : OsVersion{});
    // Starts at a marker value, so success has to be written by the call and cannot be left over
    // from the initialiser.
    OrvRc rc = 99;
    const auto records = Merged(c.all, FALSE, &rc);
    EXPECT_EQ(rc, ORV_SUCCESS);
    EXPECT_EQ(Names(records), c.expected);
  }
}

TEST_F(AppsServicesTest, ImagingFeaturesAreMaskedAndStoredInTheRecord) {
  SetDeviceServices({Svc(0x111B, "BIP", BipFeatures(0x1B7))});
  auto records = Merged();
  ASSERT_EQ(records.size(), 1u);
  // 0x1B7 & 0x9F is 0x97: bits 0x100 and 0x20 are dropped, and 0x10 and 0x80 survive. The unary
  // plus passes a copy of the field, so gtest does not bind a reference to the field itself.
  EXPECT_EQ(+records[0].dwBipFeatures, 0x1B7u & 0x9Fu);
  zel::system::SetOsVersion(kWindows2000);
  records = Merged();
  ASSERT_EQ(records.size(), 1u);
  // The same record on Windows 2000 also loses 0x10 and 0x80, which takes 0x97 down to 0x07. Bit
  // 0x08 is not set in the input, so this test says nothing about it.
  EXPECT_EQ(+records[0].dwBipFeatures, 0x07u);
}

TEST_F(AppsServicesTest, CachedRecordsAreDisconnectedUnlessTheSdkKnowsTheirLink) {
  SetDeviceServices({});
  SeedCache({{0x1112, "Gateway"}, {0x1106, "Files"}, {0x1105, "Push"}});
  m_server->SetLinkState(kDevice, 0x1112, ORV_APP_STATE_CONNECTED, "voice-link");
  // Object push gets a live link on purpose: the disconnected state expected below then proves
  // that the link was not asked about, not that there was none.
  m_server->SetLinkState(kDevice, 0x1105, ORV_APP_STATE_CONNECTED, "push-link");
  const auto records = Merged();
  // An assertion rather than an expectation, because the lines below index three records and must
  // not run on a shorter list.
  ASSERT_EQ(Names(records), (std::vector<std::string>{"Gateway", "Files", "Push"}));
  EXPECT_EQ(+records[0].dwState, ORV_APP_STATE_CONNECTED);
  EXPECT_STREQ(records[0].szConnectionData, "voice-link");
  EXPECT_EQ(+records[1].dwState, ORV_APP_STATE_DISCONNECTED);
  EXPECT_EQ(+records[2].dwState, ORV_APP_STATE_DISCONNECTED) << "object push does not ask the link state";
  EXPECT_EQ(records[2].szConnectionData[0], 0);
  EXPECT_EQ(std::memcmp(records[0].bdAddr, m_bda, ORV_BD_ADDR_LEN), 0);
}

TEST_F(AppsServicesTest, CacheOnlyDoesNotAskTheSdkAndSdkFailuresComeBackUnchanged) {
  SetDeviceServices({Svc(0x1106, "Files")});
  SeedCache({{0x1105, "Push"}});
  // Drops the calls logged so far, so the empty log checked below speaks for the cache-only merge
  // alone.
  m_server->ClearCalls();
  EXPECT_EQ(Names(Merged(FALSE, TRUE)), std::vector<std::string>{"Push"});
  EXPECT_TRUE(m_server->Calls(sim::StackOp::GapGetAvailableServicesEx).empty());

  m_server->ScriptResult(sim::StackOp::GapGetAvailableServicesEx, ORV_ERROR_NOT_CONNECTED);
  std::vector<tBT_SERVICE_INFO> records(2);
  // A leftover count must not survive a failure: the 7 has to come back as 0, or a caller would
  // read records that were never written.
  DWORD count = 7;
  EXPECT_EQ(ZELAPPS_GapGetAvailableServices(m_bda, &count, 2, records.data(), FALSE, FALSE), ORV_ERROR_NOT_CONNECTED);
  EXPECT_EQ(count, 0u);
  const auto calls = m_server->Calls(sim::StackOp::GapGetAvailableServicesEx);
  // The cache-only merge logged nothing, so this single call belongs to the failing request, which
  // was therefore not tried a second time.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Number("flags"), ORV_SERVICES_WITH_STATE);
}

TEST_F(AppsServicesTest, WorkListAndCallerArrayBoundTheMerge) {
  std::vector<sim::Service> many;
  // The names run from Files 0 to Files 32, one record more than the work list holds, so the
  // number in the last name kept shows where the cut fell.
  for (int i = 0; i < 33; ++i) many.push_back(Svc(0x1106, ("Files " + std::to_string(i)).c_str()));
  SetDeviceServices(many);
  SeedCache({{0x1105, "Push"}});
  const auto records = Merged();
  ASSERT_EQ(records.size(), ORV_MAX_SERVICE_RECORDS) << "the SDK's 33rd record and the cache entry do not fit";
  EXPECT_EQ(records.back().szServiceName, std::string("Files 31"));

  // The array has three records but the call is told of two; the third is a guard whose 0x5A
  // filling would show a write past the caller's maximum.
  std::vector<tBT_SERVICE_INFO> two(3);
  std::memset(static_cast<void*>(&two[2]), 0x5A, sizeof two[2]);
  DWORD count = 0;
  // A full caller array is not an error: the call succeeds with the first two records and reports
  // 2, not the number available.
  EXPECT_EQ(ZELAPPS_GapGetAvailableServices(m_bda, &count, 2, two.data(), FALSE, FALSE), ORV_SUCCESS);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(Names({two[0], two[1]}), (std::vector<std::string>{"Files 0", "Files 1"}));
  EXPECT_EQ(static_cast<BYTE>(two[2].szServiceName[0]), 0x5A) << "beyond the caller's maximum: untouched";
}

TEST_F(AppsServicesTest, CachedServicesHonourTheCallersCapacity) {
  // The Print entry has no usable imaging feature and is skipped without using up a slot, so a
  // capacity of two yields Files and Push rather than Files alone.
  SeedCache({{0x1106, "Files"}, {0x111B, "Print", 0x20}, {0x111B, "Push", 0x0F}, {0x1303, "Video"}});
  std::vector<tBT_SERVICE_INFO> records(3);
  std::memset(static_cast<void*>(&records[2]), 0x5A, sizeof records[2]);
  // The count is output only. The limit is the last argument, so the 9 must be replaced, not taken
  // as room for nine records.
  DWORD count = 9;
  ZELAPPS_GetCachedServices(m_bda, &count, records.data(), 2);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(Names({records[0], records[1]}), (std::vector<std::string>{"Files", "Push"}));
  EXPECT_EQ(+records[1].dwBipFeatures, 0x0Fu);
  EXPECT_EQ(+records[0].dwState, ORV_APP_STATE_DISCONNECTED);
  EXPECT_EQ(static_cast<BYTE>(records[2].szServiceName[0]), 0x5A);

  ZELAPPS_GetCachedServices(m_bda, &count, records.data(), 3);
  EXPECT_EQ(Names(std::vector<tBT_SERVICE_INFO>(records.begin(), records.begin() + count)),
            (std::vector<std::string>{"Files", "Push", "Video"})) << "no application entry is needed here";
}

TEST_F(AppsServicesTest, ApplicationGuidsAndNamesComeFromTheApplicationList) {
  GUID guids[3] = {};
  std::memset(&guids[2], 0x5A, sizeof guids[2]);
  DWORD count = 0;
  EXPECT_TRUE(ZELAPPS_GetAppGuids(&count, 2, guids));
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(ServiceUuid16(guids[0]), 0x1101);
  EXPECT_EQ(ServiceUuid16(guids[1]), 0x1102);
  // Four bytes of 0x5A read as the same 32-bit number in either byte order, so one field is enough
  // to check the guard.
  EXPECT_EQ(guids[2].Data1, 0x5A5A5A5Au) << "beyond the capacity: untouched";

  WString name = u"stale";
  GUID nap{};
  CBtUtils::MapUuidToGuid(UINT32{0x1116}, &nap);
  EXPECT_TRUE(ZELAPPS_FindAppNameByGuid(nap, name));
  EXPECT_EQ(name, u"LAN Access") << "network access is a copy of the LAN access entry";
  GUID video{};
  CBtUtils::MapUuidToGuid(UINT32{0x1303}, &video);
  EXPECT_FALSE(ZELAPPS_FindAppNameByGuid(video, name));
  // The name still held LAN Access from the lookup before, so a failed lookup has to clear it.
  EXPECT_TRUE(name.empty());

  // Comes last because the lookups above need the application entries. The count enters as 2 and
  // must be reset to 0 when the list is empty.
  orvapiM::TheZelAppsApp().ClearAppConfigs();
  EXPECT_FALSE(ZELAPPS_GetAppGuids(&count, 2, guids));
  EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace apps_services_test
