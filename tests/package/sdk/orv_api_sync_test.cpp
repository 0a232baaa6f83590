// COrvAPI's synchronisation, backup and object-push calls: their argument checks, and the
// phone's events turned into each callback's arguments.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "package/sdk/orv_api.h"
#include "platform/file/folder_layout.h"
#include "sim/pim_phone.h"
#include "tests/package/sdk/sdk_test_world.h"

namespace zel::package::sdk::test {
namespace {

struct Heard {
  std::mutex lock;
  std::vector<std::string> lines;
  void Add(std::string line) {
    std::lock_guard<std::mutex> hold(lock);
    lines.push_back(std::move(line));
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(lock);
    return lines;
  }
};

void OnProgress(void* ud, BYTE* bda, LONG type, LONG current, LONG total, LONG error) {
  static_cast<Heard*>(ud)->Add("progress " + std::to_string(bda[5]) + " " + std::to_string(type) + " " +
                               std::to_string(current) + "/" + std::to_string(total) + " " + std::to_string(error));
}
void OnObject(void* ud, BYTE*, LONG type, LONG action, LPCWSTR name) {
  const std::u16string n(name);
  static_cast<Heard*>(ud)->Add("object " + std::to_string(type) + " " + std::to_string(action) + " " +
                               std::string(n.begin(), n.end()));
}
void OnSynchronize(void* ud, BYTE*, LONG error) { static_cast<Heard*>(ud)->Add("end " + std::to_string(error)); }
void OnOpen(void* ud, DWORD transaction, DWORD error) {
  static_cast<Heard*>(ud)->Add("open " + std::to_string(transaction) + " " + std::to_string(error));
}
void OnPush(void* ud, DWORD, LPCWSTR name, DWORD error) {
  const std::u16string n(name);
  static_cast<Heard*>(ud)->Add("push " + std::string(n.begin(), n.end()) + " " + std::to_string(error));
}

class SdkSyncTest : public SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    sim::ThePimPhoneServer().Reset();
    sim::ThePimPhoneServer().AddPhone(kPhone, {{"BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n"}, {}, {}, {}});
    m_root = std::filesystem::temp_directory_path() / ("sdk-sync-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_root);
    zel::file::UseSandbox(m_root.string());
  }
  void TearDown() override {
    sim::ThePimPhoneServer().WaitIdle();
    sim::ThePimPhoneServer().Reset();
    std::filesystem::remove_all(m_root);
  }
  std::filesystem::path m_root;
};

TEST_F(SdkSyncTest, ArgumentsAreChecked) {
  COrvAPI unconnected;
  EXPECT_EQ(unconnected.SyncAbort(), ORV_ERROR_NOT_CONNECTED);
  auto api = Connected();
  DWORD connection = 0xdeadbeef;
  EXPECT_EQ(api->SyncSynchronize(m_phone.data(), ServiceGuid(0x1105), "", 1), ORV_ERROR_SERVICE_NOT_FOUND);
  EXPECT_EQ(api->SyncBackup(m_phone.data(), ServiceGuid(0x1107), 1, u"C:\\b"), ORV_ERROR_SERVICE_NOT_FOUND);
  EXPECT_EQ(api->SyncBackup(m_phone.data(), ServiceGuid(0x1104), 1, nullptr), ORV_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(api->OppOpenConnection(m_phone.data(), ServiceGuid(0x1104), "", &connection), ORV_ERROR_SERVICE_NOT_FOUND);
  EXPECT_EQ(connection, 0u);
  EXPECT_EQ(api->OppPushEx(u"C:\\a.vcf"), ORV_ERROR_SERVICE_NOT_CONNECTED);
  EXPECT_EQ(api->SyncAbort(), ORV_ERROR_SYNC_NOT_RUNNING);
  EXPECT_EQ(api->SetOnSyncProgressCallback(nullptr, nullptr), ORV_ERROR_INVALID_PARAMETER);
}

TEST_F(SdkSyncTest, TheCallbacksCarryThePhonesEvents) {
  auto api = Connected();
  Heard heard;
  ASSERT_EQ(api->SetOnSyncProgressCallback(OnProgress, &heard), ORV_SUCCESS);
  ASSERT_EQ(api->SetOnSyncObjectCallback(OnObject, &heard), ORV_SUCCESS);
  ASSERT_EQ(api->SetOnSyncSynchronizeCallback(OnSynchronize, &heard), ORV_SUCCESS);
  ASSERT_EQ(api->SetOnOppOpenCallback(OnOpen, &heard), ORV_SUCCESS);
  ASSERT_EQ(api->SetOnOppPushCallbackEx(OnPush, &heard), ORV_SUCCESS);
  ASSERT_EQ(api->SyncBackup(m_phone.data(), ServiceGuid(0x1104), ORV_SYNC_CONTACTS, u"C:\\b"), ORV_SUCCESS);
  sim::ThePimPhoneServer().WaitIdle();
  EXPECT_TRUE(std::filesystem::is_regular_file(m_root / "b" / "pb" / "0001.vcf"));
  DWORD connection = 0;
  ASSERT_EQ(api->OppOpenConnection(m_phone.data(), ServiceGuid(0x1105), "", &connection), ORV_SUCCESS);
  sim::ThePimPhoneServer().WaitIdle();
  ASSERT_EQ(api->OppPushEx(u"C:\\b\\pb\\0001.vcf"), ORV_SUCCESS);
  sim::ThePimPhoneServer().WaitIdle();
  EXPECT_EQ(api->OppCloseConnection(connection), ORV_SUCCESS);
  EXPECT_EQ(api->OppPushEx(u"C:\\b\\pb\\0001.vcf"), ORV_ERROR_SERVICE_NOT_CONNECTED);
  EXPECT_EQ(heard.Lines(), (std::vector<std::string>{"progress 1 0 1/1 0", "object 0 1 pb\\0001.vcf", "end 0",
                                                     "open " + std::to_string(connection) + " 0", "push 0001.vcf 0"}));
  api->ClearAllCallbacks();
}

}  // namespace
}  // namespace zel::package::sdk::test
