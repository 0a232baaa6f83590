// The simulated IrMC phone: objects split from file text, its requests' answers (busy, nothing
// to abort, unknown device), a push storing its object, the stack taking a run with it, and a
// device's "pim" member in a scenario.
#include "sim/pim_phone.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "sim/scenario_loader.h"
#include "sim/scenario_pim_phone.h"
#include "sim/stack_server.h"
#include "sim/world.h"

namespace sim {
namespace {

TEST(SplitPimObjectsTest, Table) {
  struct Case {
    const char* what;
    std::string text;
    std::string kind;
    std::vector<std::string> objects;
  };
  const std::string a = "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n";
  const Case cases[] = {
      {"two cards, text around them dropped", "junk\r\n" + a + "between\r\n" + a, "VCARD", {a, a}},
      {"line feeds become CRLF, case kept",
       "begin:vcard\nFN:B\nend:VCARD\n",
       "VCARD",
       {"begin:vcard\r\nFN:B\r\nend:VCARD\r\n"}},
      {"a nested card stays inside",
       "BEGIN:VCARD\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:X\r\nEND:VCARD\r\nEND:VCARD\r\n",
       "VCARD",
       {"BEGIN:VCARD\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:X\r\nEND:VCARD\r\nEND:VCARD\r\n"}},
      {"no END: nothing", "BEGIN:VCARD\r\nFN:A\r\n", "VCARD", {}},
      {"each entry its own calendar, alarm inside",
       "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:1\r\nBEGIN:VALARM\r\nEND:VALARM\r\nEND:VEVENT\r\n"
       "BEGIN:VTODO\r\nSUMMARY:2\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
       "VCALENDAR",
       {"BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:1\r\nBEGIN:VALARM\r\nEND:VALARM\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n",
        "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VTODO\r\nSUMMARY:2\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"}},
      {"a card is not a note", a, "VNOTE", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SplitPimObjects(c.text, c.kind), c.objects);
  }
  // An object beyond the size limit is dropped, the next one kept.
  const std::string huge = "BEGIN:VCARD\r\nNOTE:" + std::string(kMaxPimObjectBytes, 'x') + "\r\nEND:VCARD\r\n";
  EXPECT_EQ(SplitPimObjects(huge + a, "VCARD"), std::vector<std::string>{a});
}

constexpr Address kPhone = 0x025A11C01001;

// Events of the sessions, as the server raises them.
struct EventLog {
  std::mutex lock;
  std::vector<StackEvent> events;
  std::vector<StackEvent> Take() {
    std::lock_guard<std::mutex> hold(lock);
    return events;
  }
};

class PimPhoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ThePimPhoneServer().Reset();
    m_session = m_server->OpenSession([this](const StackEvent& e) {
      std::lock_guard<std::mutex> hold(m_log.lock);
      m_log.events.push_back(e);
    });
    ASSERT_EQ(m_server->Connect(m_session, {}), kStackOk);
    for (StackEventKind kind :
         {StackEventKind::SyncProgress, StackEventKind::SyncSynchronize, StackEventKind::SyncAbort,
          StackEventKind::SyncObject, StackEventKind::OppOpen, StackEventKind::OppPush})
      m_server->Listen(m_session, kind, 0);
    ThePimPhoneServer().AddPhone(kPhone, {{"BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n"}, {}, {}, {}});
    m_folder = std::filesystem::temp_directory_path() / ("pim-phone-" + std::to_string(getpid()));
  }
  void TearDown() override {
    ThePimPhoneServer().WaitIdle();
    ThePimPhoneServer().Reset();
    m_server->CloseSession(m_session);
    std::filesystem::remove_all(m_folder);
  }
  ScopedWorld m_world;
  ScopedStackServer m_server;
  StackSessionId m_session = 0;
  EventLog m_log;
  std::filesystem::path m_folder;
};

TEST_F(PimPhoneTest, RequestsAnswerBusyNothingRunningAndUnknownDevice) {
  PimPhoneServer& phone = ThePimPhoneServer();
  EXPECT_EQ(phone.Abort(m_session), kSyncNotRunning);
  EXPECT_EQ(phone.Backup(m_session, 0x1234, 1, m_folder), kStackDeviceUnknown);
  m_world->SetFault("sync.backup.stallAfter", std::int64_t{0});
  ASSERT_EQ(phone.Backup(m_session, kPhone, 1, m_folder), kStackOk);
  EXPECT_EQ(phone.Synchronize(m_session, kPhone, 1), kSyncBusy);
  EXPECT_EQ(phone.Abort(m_session), kStackOk);
  phone.WaitIdle();
  EXPECT_EQ(phone.Abort(m_session), kSyncNotRunning);
  const std::vector<StackEvent> events = m_log.Take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, StackEventKind::SyncAbort);
  EXPECT_EQ(events[0].status, kSyncAborted);
  m_world->SetFault("sync.start", std::int64_t{0x81000001});
  EXPECT_EQ(phone.Synchronize(m_session, kPhone, 1), 0x81000001u);
  EXPECT_EQ(phone.Calls(PimOp::Synchronize).size(), 2u);
}

TEST_F(PimPhoneTest, TheStackGoingDownEndsARunWithoutAWord) {
  m_world->SetFault("sync.backup.stallAfter", std::int64_t{1});
  ASSERT_EQ(ThePimPhoneServer().Backup(m_session, kPhone, 1, m_folder), kStackOk);
  ThePimPhoneServer().WaitIdle();
  m_server->GoDown();
  m_server->Resume();
  ASSERT_EQ(m_server->Connect(m_session, {}), kStackOk);
  EXPECT_EQ(ThePimPhoneServer().Abort(m_session), kSyncNotRunning);
  for (const StackEvent& e : m_log.Take()) EXPECT_NE(e.kind, StackEventKind::SyncSynchronize);
}

TEST_F(PimPhoneTest, APushStoresTheObjectOfItsFile) {
  std::filesystem::create_directories(m_folder);
  std::ofstream(m_folder / "note.vnt", std::ios::binary) << "BEGIN:VNOTE\r\nBODY:x\r\nEND:VNOTE\r\n";
  std::ofstream(m_folder / "empty.txt", std::ios::binary) << "nothing";
  std::uint32_t handle = 0;
  ASSERT_EQ(ThePimPhoneServer().OppOpen(m_session, kPhone, &handle), kStackOk);
  EXPECT_EQ(ThePimPhoneServer().OppPush(m_session, handle, m_folder / "empty.txt"), kStackInvalidParameter);
  EXPECT_EQ(ThePimPhoneServer().OppPush(m_session, handle + 1, m_folder / "note.vnt"), kStackInvalidParameter);
  ASSERT_EQ(ThePimPhoneServer().OppPush(m_session, handle, m_folder / "note.vnt"), kStackOk);
  ThePimPhoneServer().WaitIdle();
  EXPECT_EQ(ThePimPhoneServer().Contents(kPhone).notes,
            std::vector<std::string>{"BEGIN:VNOTE\r\nBODY:x\r\nEND:VNOTE\r\n"});
  const std::vector<StackEvent> events = m_log.Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].kind, StackEventKind::OppPush);
  EXPECT_EQ(events[1].text, u"note.vnt");
  EXPECT_EQ(ThePimPhoneServer().OppClose(handle), kStackOk);
  EXPECT_EQ(ThePimPhoneServer().OppClose(handle), kStackInvalidParameter);
}

TEST(ScenarioPimPhoneTest, TheMemberIsCheckedResolvedAndServed) {
  const auto parse = [](const std::string& pim, Scenario* out) {
    return ParseScenario(R"({"devices": [{"address": "02:5a:11:c0:10:01", "pim": )" + pim + "}]}", out);
  };
  Scenario scenario;
  EXPECT_EQ(parse(R"({"photos": "x"})", &scenario).error, "devices[0].pim.photos: unknown field");
  EXPECT_EQ(parse(R"({"contacts": "a\u0001b"})", &scenario).error,
            "devices[0].pim.contacts: holds a control character");
  ASSERT_TRUE(parse(R"({"contacts": "cards.vcf", "calendar": "cal.vcs"})", &scenario).ok);
  EXPECT_EQ(scenario.devices[0].pim.contacts, "cards.vcf");

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pim-scn-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string error;
  std::vector<RemoteDevice> devices = scenario.devices;
  EXPECT_FALSE(ResolvePimStoreFiles(dir, &devices, &error));
  EXPECT_EQ(error, "devices[0].pim.contacts: not a file");
  std::ofstream(dir / "cards.vcf", std::ios::binary)
      << "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nEND:VCARD\r\n";
  std::ofstream(dir / "cal.vcs", std::ios::binary) << "";
  ASSERT_TRUE(ResolvePimStoreFiles(dir, &devices, &error)) << error;
  EXPECT_EQ(devices[0].pim.contacts, (dir / "cards.vcf").string());
  ThePimPhoneServer().Reset();
  EXPECT_EQ(ServePimPhones(devices), 1u);
  EXPECT_EQ(ThePimPhoneServer().Contents(devices[0].address).contacts.size(), 2u);
  ThePimPhoneServer().Reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sim
