// The PIM settings members (accepted types from the device's values or the global ones, PIM 3's
// folders written back and cut to their values' sizes), saving through the PIM interface
// library, and the synchronisation members with their callbacks.
#include <fstream>

#include "config/pim_settings.h"
#include "package/pim_interface/pim_interface_library.h"
#include "platform/kernel/heap.h"
#include "tests/api/pim_api_fixture.h"

namespace api_test {
namespace {

using namespace orvapiM;

class PimSettingsTest : public PimApiTest {};

TEST_F(PimSettingsTest, WithoutInitializeTheMembersAnswerZeroAndChangeNothing) {
  ZELConfig config(kPhone);
  config.SetAcceptBizCards(1);
  config.SetBizCardPim(3);
  EXPECT_EQ(config.GetAcceptBizCards(), 0u);
  EXPECT_EQ(config.GetBizCardPim(), 0u);
  EXPECT_EQ(config.ReadPIMSyncSettings(), CONFIG_SUCCESS);
  EXPECT_EQ(config.WritePIMSyncSettings(), CONFIG_SUCCESS);
  EXPECT_EQ(config.WriteSyncSessionSettings(), CONFIG_SUCCESS);
  EXPECT_EQ(config.StartPIMSync(false, true, false, true), SYNC_ERROR_START_SYNC);
  EXPECT_EQ(config.AbortPIMSync(), CONFIG_SUCCESS);
}

TEST_F(PimSettingsTest, ReadPIMSyncSettingsTakesTheDevicesValuesOnceItHasThem) {
  auto config = ArmedConfig();
  const auto set = [&](std::uint32_t cards, std::uint32_t calendar, std::uint32_t mail, std::uint32_t notes) {
    config->SetAcceptBizCards(cards);
    config->SetAcceptCalendarItems(calendar);
    config->SetAcceptEmailMessages(mail);
    config->SetAcceptNotes(notes);
  };
  const auto get = [&] {
    return std::vector<std::uint32_t>{config->GetAcceptBizCards(), config->GetAcceptCalendarItems(),
                                      config->GetAcceptEmailMessages(), config->GetAcceptNotes()};
  };
  set(1, 0, 1, 0);
  ASSERT_EQ(config->WriteSyncSessionSettings(), CONFIG_SUCCESS);  // the global (object-push) values too
  set(0, 0, 0, 0);
  EXPECT_EQ(config->ReadPIMSyncSettings(), CONFIG_SUCCESS);
  EXPECT_EQ(get(), (std::vector<std::uint32_t>{1, 0, 1, 0}));
  EXPECT_TRUE(Traced("+ZELConfig::ReadPIMSyncSettings - Device not initialized yet.  Use global values"));

  set(0, 1, 0, 1);
  ASSERT_EQ(config->WritePIMSyncSettings(), CONFIG_SUCCESS);  // the device's own from now on
  EXPECT_TRUE(Traced("+ZELConfig::WritePIMSyncSettings - PIM Sync not initialized for device.  Initialize now."));
  set(1, 1, 1, 1);
  ASSERT_EQ(config->SaveOppServiceSettings(), CONFIG_SUCCESS);  // global values change
  EXPECT_EQ(config->ReadPIMSyncSettings(), CONFIG_SUCCESS);
  EXPECT_EQ(get(), (std::vector<std::uint32_t>{0, 1, 0, 1}));
  EXPECT_TRUE(Traced("+ZELConfig::ReadPIMSyncSettings - Device initialized.  Use device values"));
}

TEST_F(PimSettingsTest, WritePIMSyncSettingsGivesPim3TheChosenFoldersCutToSize) {
  for (const char16_t* id : {u"1", u"3"}) {
    CBTInstalledPimCfg pim(id);
    pim.m_dwBusinessCards = 1;
    pim.m_dwCalendarItems = 1;
    ASSERT_EQ(pim.Save(), ERROR_SUCCESS);
  }
  auto config = ArmedConfig();
  ASSERT_EQ(config->m_PhoneStorePIMIDs, (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(config->m_PhoneFolderSelectionAllowed, (std::vector<std::uint32_t>{0, 1}));
  config->m_PhoneStoreFolders[1] = std::u16string(2000, u'n');
  config->m_PhoneStoreFolderPaths[1] = std::u16string(3000, u'p');
  // A calendar id list longer than its folder lists: only positions all three have count.
  config->m_CalendarStorePIMIDs = {1, 5, 3};
  config->m_CalendarStoreFolders = {u"a", u"b"};
  config->m_CalendarStoreFolderPaths = {u"A", u"B"};
  EXPECT_EQ(config->WritePIMSyncSettings(), CONFIG_SUCCESS);
  CBTInstalledPimCfg pim3(u"3");
  ASSERT_EQ(pim3.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(pim3.m_szContactFolderName), std::u16string(PIM_FOLDER_NAME_CHARS - 1, u'n'));
  EXPECT_EQ(std::u16string(pim3.m_szContactFolderPath), std::u16string(PIM_FOLDER_PATH_CHARS - 1, u'p'));
  EXPECT_EQ(std::u16string(pim3.m_szCalendarFolderName), u"");
  CBTInstalledPimCfg pim1(u"1");
  ASSERT_EQ(pim1.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(pim1.m_szContactFolderName), u"");
}

TEST_F(PimSettingsTest, SavePIMObjectsToFilesPassesTheFormatAndListsTheFiles) {
  auto config = ArmedConfig();
  const std::vector<std::uint8_t> data = {'B', 'E', 'G', 'I', 'N', ':', 'V', 'C', 'A', 'R', 'D'};
  const std::pair<std::uint32_t, DWORD> formats[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 5}, {9, 5}};
  for (const auto& [given, passed] : formats) {
    SCOPED_TRACE(given);
    zel::package::ClearPimInterfaceCalls();
    std::vector<std::u16string> files = {u"kept"};
    ASSERT_EQ(config->SavePIMObjectsToFiles(given, data, 6, files), CONFIG_SUCCESS);
    const auto calls = zel::package::PimInterfaceCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].format, passed);
    EXPECT_EQ(calls[0].data, std::vector<BYTE>(data.begin(), data.begin() + 6));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], u"kept");
    std::ifstream in(HostOf(files[1]), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "BEGIN:");
  }
}

TEST_F(PimSettingsTest, SavePIMObjectsToFilesFailures) {
  auto config = ArmedConfig();
  const std::vector<std::uint8_t> data(16, 'x');
  std::vector<std::u16string> files;
  zel::package::ClearPimInterfaceCalls();
  // More bytes than the list holds: refused before anything is copied.
  EXPECT_EQ(config->SavePIMObjectsToFiles(0, data, 17, files), SAVE_PIM_ERROR);
  EXPECT_TRUE(zel::package::PimInterfaceCalls().empty());

  zel::kernel::SetHeapAllocFailure(true);
  EXPECT_EQ(config->SavePIMObjectsToFiles(0, data, 16, files), SAVE_PIM_ERROR);
  zel::kernel::SetHeapAllocFailure(false);
  EXPECT_EQ(config->m_dwExtendedError, 8u);
  EXPECT_TRUE(Traced("ZELConfig::SavePIMObjectsToFiles.  HeapAlloc failed. Error 0x8"));

  zel::package::SetPimInterfaceFailure(0x20);
  EXPECT_EQ(config->SavePIMObjectsToFiles(0, data, 16, files), SAVE_PIM_ERROR);
  zel::package::SetPimInterfaceFailure(0);
  EXPECT_EQ(config->m_dwExtendedError, 0x20u);
  EXPECT_TRUE(Traced("ZELConfig::SavePIMObjectsToFiles.  ZELPIMIFSaveObjectEx. Error 0x20"));

  zel::package::UnregisterPimInterfaceLibrary();
  EXPECT_EQ(config->SavePIMObjectsToFiles(0, data, 16, files), SAVE_PIM_ERROR);
  EXPECT_TRUE(files.empty());
}

TEST_F(PimSettingsTest, StartPIMSyncResults) {
  auto config = ArmedConfig();
  struct Case {
    std::int64_t start;  // the phone's answer to the request
    ZEL_CONFIG_RETCODE result;
    ZEL_CONFIG_RETCODE lastError;
  };
  const Case cases[] = {{0x81000161, SYNC_ERROR_SYNC_BUSY, HEADSET_CONFIG_ERRORREADINGCONFIG},
                        {0x81000001, SYNC_ERROR_START_SYNC, SYNC_ERROR_START_SYNC}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    m_world->SetFault("sync.start", c.start);
    config->m_dwLastError = HEADSET_CONFIG_ERRORREADINGCONFIG;  // a marker: busy leaves it
    EXPECT_EQ(config->StartPIMSync(false, true, false, false), c.result);
    EXPECT_EQ(config->m_dwExtendedError, static_cast<std::uint32_t>(c.start));
    EXPECT_EQ(config->m_dwLastError, c.lastError);
  }
  EXPECT_TRUE(Traced("ZELConfig::StartPIMSync SynchSynchronize failed:  Already started"));
  EXPECT_TRUE(Traced("ZELConfig::StartPIMSync SynchSynchronize failed:  Can't start sync"));
}

TEST_F(PimSettingsTest, ASyncReportsToTheCallbacksAndItsEndClearsThreeRegistrations) {
  sim::ThePimPhoneServer().AddPhone(kPhone,
                                    {{Card("FN:A\r\n"), Card("FN:B\r\n")}, {}, {Card("FN:not a note\r\n")}, {}});
  auto config = ArmedConfig();
  std::mutex lock;
  std::vector<std::string> seen;
  const auto note = [&](std::string line) {
    std::lock_guard<std::mutex> hold(lock);
    seen.push_back(std::move(line));
  };
  config->SetOnSyncProgressCallback(
      [&](BDAddress bda, std::int32_t type, std::int32_t current, std::int32_t total, std::int32_t,
          const UserData& ud) {
        EXPECT_EQ(bda, kPhone);
        note("progress " + std::to_string(type) + " " + std::to_string(current) + "/" + std::to_string(total) + " " +
             std::to_string(std::any_cast<int>(ud)));
      },
      UserData(1));
  config->SetOnSyncObjectCallback(
      [&](BDAddress, std::int32_t, std::int32_t action, const std::u16string& name, const UserData&) {
        note("object " + std::to_string(action) + " " + std::string(name.begin(), name.end()));
      },
      {});
  std::atomic<bool> ended{false};
  config->SetOnSyncSynchronizeCallback(
      [&](BDAddress, std::int32_t error, const UserData& ud) {
        note("end " + std::to_string(error) + " " + std::to_string(std::any_cast<int>(ud)));
        ended = true;
      },
      UserData(2));
  ASSERT_EQ(config->StartPIMSync(false, true, false, false), CONFIG_SUCCESS);
  ASSERT_TRUE(WaitUntil([&] { return ended.load(); }));
  sim::ThePimPhoneServer().WaitIdle();
  EXPECT_EQ(seen, (std::vector<std::string>{"progress 0 1/2 1", "object 1 pb\\0001.vcf", "progress 0 2/2 1",
                                            "object 1 pb\\0002.vcf", "end 0 2"}));
  // The object registration stays; progress, abort and synchronize went.
  bool found = false;
  for (const sim::StackSessionView& session : m_server->Sessions()) {
    if (!session.listening.count(sim::StackEventKind::SyncObject)) continue;
    found = true;
    EXPECT_FALSE(session.listening.count(sim::StackEventKind::SyncProgress));
    EXPECT_FALSE(session.listening.count(sim::StackEventKind::SyncSynchronize));
    EXPECT_FALSE(session.listening.count(sim::StackEventKind::SyncAbort));
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace api_test
