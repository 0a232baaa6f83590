// The backup and restore session layer over the SDK and the simulated phone: handles, the
// object types a discovery finds, backups with their results (complete, aborted, stalled,
// stack down), the stack-down event reset at each wait, and restore by object push.
#include "pim/backup_session.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/stack_down_event.h"
#include "platform/kernel/clock.h"
#include "platform/registry/test_registry.h"
#include "sim/pim_phone.h"
#include "sim/stack_server.h"
#include "sim/world.h"
#include "tests/platform/file/sandbox.h"

namespace {

constexpr sim::Address kPhone = 0x025A11C01001;
constexpr sim::Address kPlainPhone = 0x025A11C01002;  // object push only
constexpr BYTE kPhoneBda[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};
constexpr BYTE kPlainBda[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x02};
constexpr BYTE kAbsentBda[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x09};

std::string Card(int n) { return "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Person " + std::to_string(n) + "\r\nEND:VCARD\r\n"; }
std::string Event(int n) {
  return "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:Meeting " + std::to_string(n) +
         "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// What the caller's callbacks saw, from the SDK threads.
struct Seen {
  std::mutex lock;
  std::vector<std::tuple<DWORD, DWORD, DWORD>> status;  // type, current, total
  std::vector<std::pair<DWORD, std::u16string>> objects;
  size_t StatusCount() {
    std::lock_guard<std::mutex> hold(lock);
    return status.size();
  }
};

void OnStatus(BackupHandle, DWORD type, DWORD current, DWORD total, void* context) {
  auto* seen = static_cast<Seen*>(context);
  std::lock_guard<std::mutex> hold(seen->lock);
  seen->status.emplace_back(type, current, total);
}

void OnObject(BackupHandle, DWORD type, DWORD, LPCWSTR name, void* context) {
  auto* seen = static_cast<Seen*>(context);
  std::lock_guard<std::mutex> hold(seen->lock);
  seen->objects.emplace_back(type, name);
}

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 10000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

class BackupSessionTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    sim::LocalRadio radio;
    radio.address = 0x025A11C00001;
    sim::RemoteDevice phone;
    phone.address = kPhone;
    phone.name = "Phone";
    phone.paired = phone.remembered = true;
    phone.services = {{0x1104, "IrMC Sync", 8, 0, true, {}}, {0x1105, "Object Push", 9, 0, true, {}}};
    sim::RemoteDevice plain = phone;
    plain.address = kPlainPhone;
    plain.services = {{0x1105, "Object Push", 9, 0, true, {}}};
    ASSERT_TRUE(m_world->Load({radio, {phone, plain}, {}, {}}));
    sim::ThePimPhoneServer().Reset();
    sim::ThePimPhoneServer().AddPhone(kPhone, {{Card(1), Card(2), Card(3)}, {Event(1), Event(2)}, {}, {}});
    sim::ThePimPhoneServer().AddPhone(kPlainPhone, {});
    AcquireStackDownEvent();
    // The device window's part: the stack going down signals the event.
    m_stateToken = m_server->SubscribeState([](bool running) {
      if (!running) SignalStackDownEvent();
    });
  }
  void TearDown() override {
    sim::ThePimPhoneServer().WaitIdle();
    m_server->UnsubscribeState(m_stateToken);
    sim::ThePimPhoneServer().Reset();
    ReleaseStackDownEvent();
    SandboxTest::TearDown();
  }

  BackupHandle Open(const BYTE* bda = kPhoneBda) {
    const BackupHandle h = BackupRestoreInitialize(bda);
    EXPECT_EQ(h, 1u);
    return h;
  }
  // A session with the object types read.
  BackupHandle Ready() {
    const BackupHandle h = Open();
    DWORD types = 0;
    EXPECT_EQ(GetBackupRestoreObjectTypes(h, &types), 0u);
    EXPECT_EQ(types, 5u);
    return h;
  }

  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
  sim::ScopedStackServer m_server;
  // Time moves only when a test moves it, so the discovery wait never ends early on a busy machine.
  zel::clock::ScopedManualClock m_clock;
  std::uint64_t m_stateToken = 0;
  Seen m_seen;
};

TEST_F(BackupSessionTest, EveryOperationRefusesAHandleThatNamesNoSession) {
  const BackupHandle closed = Open();
  ASSERT_EQ(BackupRestoreUninitialize(closed), 0u);
  for (BackupHandle h : {BackupHandle{0}, BackupHandle{2}, closed}) {
    SCOPED_TRACE(h);
    DWORD types = 0xdeadbeef;
    EXPECT_EQ(GetBackupRestoreObjectTypes(h, &types), BACKUP_ERROR_INVALID_HANDLE);
    EXPECT_EQ(types, 0xdeadbeefu);
    EXPECT_EQ(BackupObjects(h, 5, u"C:\\b", OnStatus, OnObject, &m_seen), BACKUP_ERROR_INVALID_HANDLE);
    EXPECT_EQ(AbortBackup(h), BACKUP_ERROR_INVALID_HANDLE);
    EXPECT_EQ(StartRestore(h), BACKUP_ERROR_INVALID_HANDLE);
    EXPECT_EQ(RestoreObject(h, u"C:\\x.vcf"), BACKUP_ERROR_INVALID_HANDLE);
    EXPECT_EQ(StopRestore(h), BACKUP_ERROR_INVALID_HANDLE);
    EXPECT_EQ(BackupRestoreUninitialize(h), BACKUP_ERROR_INVALID_HANDLE);
  }
  EXPECT_TRUE(sim::ThePimPhoneServer().Calls().empty());
}

TEST_F(BackupSessionTest, OneSessionAtATime) {
  const BackupHandle h = Open();
  EXPECT_EQ(BackupRestoreInitialize(kPhoneBda), 0u);
  EXPECT_EQ(BackupRestoreUninitialize(h), 0u);
  EXPECT_EQ(BackupRestoreUninitialize(Open()), 0u);
}

TEST_F(BackupSessionTest, ObjectTypesFollowTheDevicesServices) {
  struct Case {
    const BYTE* bda;
    OrvRc result;
    DWORD types;
  };
  const Case cases[] = {{kPhoneBda, 0, 5}, {kPlainBda, 0, 0}, {kAbsentBda, BACKUP_ERROR_NO_LINK, 0xdeadbeef}};
  for (const Case& c : cases) {
    const BackupHandle h = Open(c.bda);
    DWORD types = 0xdeadbeef;
    EXPECT_EQ(GetBackupRestoreObjectTypes(h, &types), c.result);
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(GetBackupRestoreObjectTypes(h, nullptr), BACKUP_RESULT_NONE);
    BackupRestoreUninitialize(h);
  }
}

TEST_F(BackupSessionTest, DiscoverySilenceEndsAfterSixtySeconds) {
  const BackupHandle h = Open();
  m_server->ScriptResult(sim::StackOp::GapStartDiscovery, 0);  // accepted, never answered
  std::atomic<OrvRc> result{0xdeadbeef};
  DWORD types = 0xdeadbeef;
  std::thread ask([&] { result = GetBackupRestoreObjectTypes(h, &types); });
  ASSERT_TRUE(zel::clock::WaitForTimedWaiters(1));
  m_clock.Advance(BACKUP_DISCOVERY_WAIT_MS - 1);
  EXPECT_EQ(result.load(), 0xdeadbeefu);  // still waiting
  m_clock.Advance(1);
  ask.join();
  EXPECT_EQ(result.load(), BACKUP_RESULT_NONE);
  EXPECT_EQ(types, 0xdeadbeefu);
  BackupRestoreUninitialize(h);
}

TEST_F(BackupSessionTest, WithoutASyncServiceNothingIsAskedOfTheDevice) {
  BackupHandle h = Open();  // types never read
  EXPECT_EQ(BackupObjects(h, 5, u"C:\\b", OnStatus, OnObject, &m_seen), BACKUP_RESULT_NONE);
  BackupRestoreUninitialize(h);
  h = Open(kPlainBda);
  DWORD types = 0;
  ASSERT_EQ(GetBackupRestoreObjectTypes(h, &types), 0u);
  EXPECT_EQ(BackupObjects(h, 5, u"C:\\b", OnStatus, OnObject, &m_seen), BACKUP_RESULT_NONE);
  BackupRestoreUninitialize(h);
  EXPECT_TRUE(sim::ThePimPhoneServer().Calls(sim::PimOp::Backup).empty());
}

TEST_F(BackupSessionTest, ABackupWritesEachObjectWithProgressAndMapsTheResult) {
  struct Case {
    std::optional<std::int64_t> deviceResult;
    OrvRc expected;
  };
  const Case cases[] = {{std::nullopt, 0}, {0x81000175, 0}, {0x81000001, 0x81000001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    if (c.deviceResult) m_world->SetFault("sync.backup.result", *c.deviceResult);
    Seen seen;
    const BackupHandle h = Ready();
    std::filesystem::remove_all(Host("b"));
    EXPECT_EQ(BackupObjects(h, 5, u"C:\\b", OnStatus, OnObject, &seen), c.expected);
    BackupRestoreUninitialize(h);
    EXPECT_EQ(ReadHostFile("b/pb/0002.vcf"), Card(2));
    EXPECT_EQ(ReadHostFile("b/cal/0001.vcs"), Event(1));
    using Status = std::tuple<DWORD, DWORD, DWORD>;
    EXPECT_EQ(seen.status, (std::vector<Status>{{1, 1, 3}, {1, 2, 3}, {1, 3, 3}, {4, 1, 2}, {4, 2, 2}}));
    ASSERT_EQ(seen.objects.size(), 5u);
    EXPECT_EQ(seen.objects[0], (std::pair<DWORD, std::u16string>{1, u"pb\\0001.vcf"}));
    EXPECT_EQ(seen.objects[4], (std::pair<DWORD, std::u16string>{4, u"cal\\0002.vcs"}));
  }
}

TEST_F(BackupSessionTest, AnAbortEndsTheBackupWithItsResult) {
  m_world->SetFault("sync.backup.stallAfter", std::int64_t{2});
  const BackupHandle h = Ready();
  std::atomic<OrvRc> result{0xdeadbeef};
  std::thread backup([&] { result = BackupObjects(h, 5, u"C:\\b", OnStatus, OnObject, &m_seen); });
  ASSERT_TRUE(WaitUntil([&] { return m_seen.StatusCount() == 2; }));
  EXPECT_EQ(AbortBackup(h), 0u);
  backup.join();
  EXPECT_EQ(result.load(), 0u);
  // Nothing runs any more: a second abort finds nothing.
  sim::ThePimPhoneServer().WaitIdle();
  EXPECT_EQ(AbortBackup(h), static_cast<OrvRc>(sim::kSyncNotRunning));
  BackupRestoreUninitialize(h);
}

TEST_F(BackupSessionTest, TheFinishEventEndsAStalledBackup) {
  m_world->SetFault("sync.backup.stallAfter", std::int64_t{1});
  const BackupHandle h = Ready();
  std::atomic<OrvRc> result{0xdeadbeef};
  std::thread backup([&] { result = BackupObjects(h, 1, u"C:\\b", OnStatus, OnObject, &m_seen); });
  ASSERT_TRUE(WaitUntil([&] { return m_seen.StatusCount() == 1; }));
  SetBackupFinishEvent();
  backup.join();
  EXPECT_EQ(result.load(), BACKUP_RESULT_NONE);  // no answer came
  EXPECT_EQ(AbortBackup(h), 0u);  // the phone still had it running
  BackupRestoreUninitialize(h);
}

TEST_F(BackupSessionTest, TheStackGoingDownEndsABackup) {
  m_world->SetFault("sync.backup.stackDownAfter", std::int64_t{2});
  const BackupHandle h = Ready();
  EXPECT_EQ(BackupObjects(h, 5, u"C:\\b", OnStatus, OnObject, &m_seen), BACKUP_ERROR_STACK_DOWN);
  // Progress queued before the stack went down may or may not have been delivered.
  EXPECT_LE(m_seen.StatusCount(), 2u);
  EXPECT_FALSE(HostExists("b/pb/0003.vcf"));
  BackupRestoreUninitialize(h);
}

TEST_F(BackupSessionTest, AStackDownFromBeforeTheBackupDoesNotEndIt) {
  const BackupHandle h = Ready();
  SignalStackDownEvent();  // an earlier device change
  EXPECT_EQ(BackupObjects(h, 5, u"C:\\b", OnStatus, OnObject, &m_seen), 0u);
  EXPECT_EQ(m_seen.StatusCount(), 5u);
  SignalStackDownEvent();
  EXPECT_EQ(BackupObjects(h, 1, u"C:\\c", OnStatus, OnObject, &m_seen), 0u);
  EXPECT_TRUE(HostExists("c/pb/0003.vcf"));
  BackupRestoreUninitialize(h);
}

TEST_F(BackupSessionTest, RestorePushesEachFileOntoThePhone) {
  WriteHostFile("r/new.vcf", Card(9));
  WriteHostFile("r/new.vcs", Event(9));
  const BackupHandle h = Open();
  EXPECT_EQ(RestoreObject(h, u"C:\\r\\new.vcf"), BACKUP_RESULT_NONE);  // not started
  EXPECT_TRUE(sim::ThePimPhoneServer().Calls(sim::PimOp::OppPush).empty());
  ASSERT_EQ(StartRestore(h), 0u);
  EXPECT_EQ(RestoreObject(h, u"C:\\r\\new.vcf"), 0u);
  EXPECT_EQ(RestoreObject(h, u"C:\\r\\new.vcs"), 0u);
  EXPECT_EQ(RestoreObject(h, u"C:\\r\\missing.vcf"), ORV_ERROR_INVALID_PARAMETER);
  m_world->SetFault("opp.push.error", std::int64_t{0x810000C3});
  EXPECT_EQ(RestoreObject(h, u"C:\\r\\new.vcf"), 0x810000C3u);
  EXPECT_EQ(StopRestore(h), 0u);
  BackupRestoreUninitialize(h);
  const sim::PimPhoneContents contents = sim::ThePimPhoneServer().Contents(kPhone);
  ASSERT_EQ(contents.contacts.size(), 4u);
  EXPECT_EQ(contents.contacts.back(), Card(9));
  ASSERT_EQ(contents.calendar.size(), 3u);
  EXPECT_EQ(contents.calendar.back(), Event(9));
}

TEST_F(BackupSessionTest, RestoreFailures) {
  WriteHostFile("r/new.vcf", Card(9));
  m_world->SetFault("opp.open.error", std::int64_t{0x81000006});
  BackupHandle h = Open();
  EXPECT_EQ(StartRestore(h), 0x81000006u);
  StopRestore(h);
  BackupRestoreUninitialize(h);

  m_world->ClearFault("opp.open.error");
  m_world->SetFault("opp.push.stackDown", true);
  h = Open();
  ASSERT_EQ(StartRestore(h), 0u);
  EXPECT_EQ(RestoreObject(h, u"C:\\r\\new.vcf"), BACKUP_ERROR_STACK_DOWN);
  StopRestore(h);
  BackupRestoreUninitialize(h);
  EXPECT_EQ(sim::ThePimPhoneServer().Contents(kPhone).contacts.size(), 3u);
}

TEST(PimType2ObjectTypeTest, Table) {
  EXPECT_EQ(PimType2ObjectType(0), 1u);
  EXPECT_EQ(PimType2ObjectType(1), 4u);
  EXPECT_EQ(PimType2ObjectType(2), 0u);
  EXPECT_EQ(PimType2ObjectType(0xFFFFFFFF), 0u);
}

}  // namespace
