// ZELConfig's message-access members end to end against the simulated phone (the store
// changes as a user expects, each callback arrives once with its fields), and the battery read
// against a simulated tag.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

#include "config/device_settings.h"
#include "package/le_api/le_api.h"
#include "sim/gatt_server.h"
#include "sim/stack_server_map.h"
#include "tests/api/api_test_world.h"

namespace {

using namespace orvapiM;
using api_test::kPhone;

struct Notify {
  std::int32_t handle, status, value1, value2;
  std::u16string sender;
};
struct ReadDone {
  std::int32_t handle, index;
  std::u16string sender, text, time, name;
  std::int32_t status;
};

class MapApiTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    SaveDeviceRecord(kPhone, "Mira's phone");
    sim::TheMapServer().Reset();
    sim::MapStoreDescription store;
    store.messages = {{7, "inbox", "+4912345", "20270104T133000", "Anna", sim::kMapStatusUnread, "Hello"},
                      {9, "inbox", "+4967890", "20270104T140000", "Ben", sim::kMapStatusRead, "Later"}};
    m_world->UpdateDevice(kPhone, [&](sim::RemoteDevice& d) { d.messageStore = store; });
  }
  void TearDown() override {
    sim::TheMapServer().Reset();
    ApiTest::TearDown();
  }
  std::vector<sim::MapMessage> Store() const { return m_world->Device(kPhone)->messageStore->messages; }

  std::mutex m_lock;
  std::vector<Notify> m_notifies;
  std::vector<ReadDone> m_reads;
  std::vector<std::int32_t> m_statusHandles;
};

TEST_F(MapApiTest, ListReadSendAndDeleteChangeThePhonesStore) {
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  config.SetOnMAPStatusChangedCallback(
      [&](BDAddress bda, std::uint32_t, const std::u16string& name, std::int32_t handle, std::int32_t, const UserData&) {
        std::lock_guard<std::mutex> hold(m_lock);
        EXPECT_EQ(bda, kPhone);
        EXPECT_FALSE(name.empty());
        m_statusHandles.push_back(handle);
      },
      UserData(1));
  config.SetOnMAPMsgNotifyCallback(
      [&](std::int32_t h, std::int32_t s, std::int32_t v1, std::int32_t v2, const std::u16string& sender,
          const UserData&) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_notifies.push_back({h, s, v1, v2, sender});
      },
      UserData(2));
  config.SetOnMAPReadMsgCompleteCallback(
      [&](std::int32_t h, std::int32_t i, const std::u16string& sender, const std::u16string& text,
          const std::u16string& time, const std::u16string& name, std::int32_t status, const UserData&) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_reads.push_back({h, i, sender, text, time, name, status});
      },
      UserData(3));

  ASSERT_EQ(config.MAPConnectMessageServer(), CONFIG_SUCCESS);
  ASSERT_TRUE(api_test::WaitUntil([&] { std::lock_guard<std::mutex> h(m_lock); return m_statusHandles.size() == 1; }));
  const std::int32_t handle = m_statusHandles[0];
  EXPECT_NE(handle, 0);
  const api_test::Bda bda = api_test::ToBda(kPhone);
  EXPECT_EQ(CBTDevCfg::ReadDwordValue(bda.data(), u"SmsSupported"), 1u);  // recorded after the connect

  ASSERT_TRUE(config.MAPDownloadMessage(handle, FALSE));
  ASSERT_TRUE(api_test::WaitUntil([&] { std::lock_guard<std::mutex> h(m_lock); return m_notifies.size() == 2; }));
  EXPECT_EQ(m_notifies[0].sender, u"+4912345");
  EXPECT_EQ(m_notifies[0].status, static_cast<std::int32_t>(sim::kMapNotifyListed));
  EXPECT_EQ(m_notifies[1].value1, 1);
  EXPECT_EQ(m_notifies[1].value2, 9);

  ASSERT_TRUE(config.MAPReadMessage(handle, 0));
  ASSERT_TRUE(api_test::WaitUntil([&] { std::lock_guard<std::mutex> h(m_lock); return m_reads.size() == 1; }));
  EXPECT_EQ(m_reads[0].text, u"Hello");
  EXPECT_EQ(m_reads[0].name, u"Anna");
  EXPECT_EQ(m_reads[0].time, u"20270104T133000");
  EXPECT_EQ(m_reads[0].index, 0);
  EXPECT_EQ(Store()[0].status, sim::kMapStatusRead);

  ASSERT_TRUE(config.MAPSendMessage(handle, u"+4911111", u"On my way"));
  ASSERT_EQ(Store().size(), 3u);
  EXPECT_EQ(Store()[2].folder, "sent");
  EXPECT_EQ(Store()[2].text, "On my way");

  ASSERT_TRUE(config.MAPDeleteMessage(handle, 1, 0, 0));
  ASSERT_EQ(Store().size(), 2u);
  EXPECT_EQ(Store()[0].handle, 7u);

  EXPECT_FALSE(config.MAPSetFolder(handle, u"nowhere"));
  EXPECT_TRUE(config.MAPSetFolder(handle, u"sent"));
  EXPECT_FALSE(config.MAPReadMessage(handle, 5));  // no such index in the folder

  m_server->WaitIdle();
  {
    std::lock_guard<std::mutex> hold(m_lock);
    EXPECT_EQ(m_notifies.size(), 4u);  // two listed, one sent, one deleted: each once
    EXPECT_EQ(m_reads.size(), 1u);
  }
  // Not under m_lock: the disconnect's status callback takes it.
  EXPECT_TRUE(config.MAPDisconnectMessageServer(handle));
}

TEST_F(MapApiTest, RefusedConnectAnswersSmsErrorConnect) {
  m_world->SetFault("map.connect.error", std::int64_t{0x81000006});
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  EXPECT_EQ(config.MAPConnectMessageServer(), SMS_ERROR_CONNECT);
  EXPECT_EQ(config.m_dwLastError, SMS_ERROR_CONNECT);
}

// Every request's flag is the SDK's answer: a refused request (scripted) answers false.
TEST_F(MapApiTest, RequestsAreTrueOnlyWhenThePhoneAccepts) {
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  std::atomic<std::int32_t> connected{0};
  config.SetOnMAPStatusChangedCallback(
      [&](BDAddress, std::uint32_t, const std::u16string&, std::int32_t h, std::int32_t, const UserData&) {
        connected = h;
      },
      UserData());
  ASSERT_EQ(config.MAPConnectMessageServer(), CONFIG_SUCCESS);
  ASSERT_TRUE(api_test::WaitUntil([&] { return connected.load() != 0; }));
  const std::int32_t handle = connected.load();
  struct Case {
    sim::MapOp op;
    std::function<bool()> call;
  };
  const Case cases[] = {
      {sim::MapOp::SetNotification, [&] { return config.MAPSetNotification(handle, 1); }},
      {sim::MapOp::Download, [&] { return config.MAPDownloadMessage(handle, 1); }},
      {sim::MapOp::Read, [&] { return config.MAPReadMessage(handle, 0); }},
      {sim::MapOp::Delete, [&] { return config.MAPDeleteMessage(handle, 0, 0, 0); }},
      {sim::MapOp::Send, [&] { return config.MAPSendMessage(handle, u"+1", u"x"); }},
      {sim::MapOp::SetFolder, [&] { return config.MAPSetFolder(handle, u"sent"); }},
  };
  for (const Case& c : cases) {
    sim::TheMapServer().ScriptResult(c.op, 0x81000001);
    EXPECT_FALSE(c.call()) << static_cast<int>(c.op);
    const sim::MapCall last = sim::TheMapServer().Calls().back();
    EXPECT_EQ(last.op, c.op);
    EXPECT_EQ(last.handle, static_cast<std::uint32_t>(handle));
  }
  EXPECT_TRUE(config.MAPSetFolder(handle, u"sent"));
  EXPECT_EQ(sim::TheMapServer().Calls().back().texts, (std::vector<std::string>{"sent"}));
  EXPECT_TRUE(config.MAPDisconnectMessageServerBDA());
}

struct BatteryCase {
  const char* fault;
  std::uint32_t expected;
};

TEST_F(MapApiTest, BatteryLevelOrUnavailable) {
  zel::package::RegisterLeLibrary();
  sim::TheGattServer().Reset();
  m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) { d.gatt = sim::FindMeTag(87); });
  const BatteryCase cases[] = {
      {nullptr, 87}, {"gatt.register.error", 1359}, {"gatt.read.error", 1359}, {"gatt.read.empty", 0}};
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  for (const BatteryCase& c : cases) {
    if (c.fault) m_world->SetFault(c.fault, std::int64_t{1});
    EXPECT_EQ(config.ProxGetBatteryLevel(), c.expected) << (c.fault ? c.fault : "none");
    EXPECT_EQ(sim::TheGattServer().OpenRegistrations(), 0u);  // never left registered
    if (c.fault) m_world->ClearFault(c.fault);
  }
  zel::package::UnregisterLeLibrary();
  EXPECT_EQ(config.ProxGetBatteryLevel(), 1359u);  // no library
}

}  // namespace
