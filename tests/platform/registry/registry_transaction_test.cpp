// Registry transactions: keys opened with a transaction keep or drop all their changes
// together; calls outside an open transaction never run inside it.
#include <gtest/gtest.h>

#include <thread>

#include "platform/kernel/clock.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"
#include "platform/registry/transaction.h"

using zel::registry::ScopedTestRegistry;

namespace {

// Writes through keys bound to a transaction and checks from outside what is left after a commit,
// a rollback or a plain close. The fixture starts a transaction for each test, WriteRecord opens
// the record key in it and writes two values, and Get reads them back through the ordinary root.
// While the transaction is open, another write by its own thread is refused and other threads
// wait, so the main thread calls Get only after the end. The tests with a second thread run on a
// manual clock, which makes the waiting repeatable.
constexpr char16_t kRecord[] = u"Software\\Veltrix\\Record";

class RegistryTransactions : public ::testing::Test {
 protected:
  void SetUp() override {
    txn = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
    ASSERT_NE(txn, INVALID_HANDLE_VALUE);
  }
  // Closes whatever the members hold at that point, so a test that closes one of them early and
  // goes on must store a new handle in it.
  void TearDown() override {
    if (key != nullptr) RegCloseKey(key);
    CloseHandle(txn);
  }
  // The record key inside the transaction, with two values written through it.
  void WriteRecord() {
    // Overwrites the key member, so a test that calls this twice closes the first handle in
    // between.
    ASSERT_EQ(RegCreateKeyTransactedW(HKEY_CURRENT_USER, kRecord, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                      nullptr, txn, nullptr),
              ERROR_SUCCESS);
    for (const char16_t* name : {u"a", u"b"}) {
      const DWORD one = 1;
      ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
    }
  }
  // Uses no transaction. A missing key and a missing value give the same code, so a test that
  // cares about the key itself has to open it.
  static LSTATUS Get(const char16_t* name) {
    DWORD value = 0, size = 4;
    return RegGetValueW(HKEY_CURRENT_USER, kRecord, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
  }

  // A member, so it exists before SetUp creates the transaction and outlives the closing in
  // TearDown.
  ScopedTestRegistry registry;
  HANDLE txn = nullptr;
  HKEY key = nullptr;
};

TEST_F(RegistryTransactions, ACommitKeepsEveryChangeARollbackNone) {
  WriteRecord();
  ASSERT_TRUE(RollbackTransaction(txn));
  EXPECT_EQ(Get(u"a"), ERROR_FILE_NOT_FOUND);  // the key itself is gone too
  HKEY open = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kRecord, 0, KEY_READ, &open), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  CloseHandle(txn);

  txn = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
  WriteRecord();
  ASSERT_TRUE(CommitTransaction(txn));
  EXPECT_EQ(Get(u"a"), ERROR_SUCCESS);
  EXPECT_EQ(Get(u"b"), ERROR_SUCCESS);
}

TEST_F(RegistryTransactions, ClosingTheLastHandleWithoutACommitRollsBack) {
  WriteRecord();
  // The key opened in the transaction is still open here, and that does not keep the transaction
  // alive.
  CloseHandle(txn);
  // Gives TearDown a live handle to close in place of the one just closed.
  txn = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
  EXPECT_EQ(Get(u"a"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTransactions, AnEndedTransactionRefusesItsKeysAndASecondEnd) {
  WriteRecord();
  ASSERT_TRUE(CommitTransaction(txn));
  const DWORD two = 2;
  EXPECT_EQ(RegSetValueExW(key, u"a", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
            static_cast<LSTATUS>(ERROR_TRANSACTION_NOT_ACTIVE));
  // Clears the thread's last error, so the code checked next must come from the failed commit.
  SetLastError(0);
  EXPECT_FALSE(CommitTransaction(txn));
  EXPECT_EQ(GetLastError(), ERROR_TRANSACTION_NOT_ACTIVE);
  EXPECT_FALSE(RollbackTransaction(reinterpret_cast<HANDLE>(key)));  // a key is no transaction
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  HKEY other = nullptr;
  // A null transaction is refused, not taken as a request for an ordinary open.
  EXPECT_EQ(RegOpenKeyTransactedW(HKEY_CURRENT_USER, kRecord, 0, KEY_READ, &other, nullptr, nullptr),
            ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTransactions, KeysOpenedBelowATransactedKeyBelongToItsTransaction) {
  WriteRecord();
  HKEY child = nullptr;
  // A plain create call without a transaction argument: the child joins through the parent handle
  // alone, so the rollback removes it too.
  ASSERT_EQ(RegCreateKeyExW(key, u"Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr), ERROR_SUCCESS);
  RegCloseKey(child);
  ASSERT_TRUE(RollbackTransaction(txn));
  HKEY open = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Veltrix\\Record\\Child", 0, KEY_READ, &open),
            ERROR_FILE_NOT_FOUND);
}

// Only this thread can end the transaction, so waiting would mean waiting for itself. The write is
// refused at once, and the same call succeeds after the commit.
TEST_F(RegistryTransactions, ItsOwnThreadCannotChangeTheRegistryBesideItWhileItIsOpen) {
  WriteRecord();
  const DWORD one = 1;
  // Run inside the open transaction, this write would be dropped by a rollback.
  EXPECT_EQ(SHSetValueW(HKEY_CURRENT_USER, u"Software\\Other", u"v", REG_DWORD, &one, 4),
            static_cast<LSTATUS>(ERROR_TRANSACTIONAL_CONFLICT));
  ASSERT_TRUE(CommitTransaction(txn));
  EXPECT_EQ(SHSetValueW(HKEY_CURRENT_USER, u"Software\\Other", u"v", REG_DWORD, &one, 4), ERROR_SUCCESS);
}

TEST_F(RegistryTransactions, AnotherThreadWaitsForTheEndAndIsNeverPartOfIt) {
  zel::clock::ScopedManualClock clock;
  WriteRecord();
  // Not a value the call is expected to return, so a thread that never stored its result would be
  // noticed.
  LSTATUS written = -1;
  std::thread other([&] {
    const DWORD one = 1;
    written = SHSetValueW(HKEY_CURRENT_USER, u"Software\\Other", u"v", REG_DWORD, &one, 4);
  });
  // Returns once the other thread is in its timed wait, so the rollback is sure to happen while
  // that write is pending. The write must then survive it.
  ASSERT_TRUE(zel::clock::WaitForTimedWaiters(1));
  ASSERT_TRUE(RollbackTransaction(txn));
  other.join();
  EXPECT_EQ(written, ERROR_SUCCESS);
  DWORD value = 0, size = 4;
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\Other", u"v", RRF_RT_REG_DWORD, nullptr, &value, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(Get(u"a"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTransactions, AnotherThreadGivesUpBusyAfterTheTimeOut) {
  zel::clock::ScopedManualClock clock;
  WriteRecord();
  LSTATUS read = -1;
  std::thread other([&] { read = Get(u"a"); });
  ASSERT_TRUE(zel::clock::WaitForTimedWaiters(1));
  // Runs out the waiting time without any real delay.
  clock.Advance(5000);
  other.join();
  EXPECT_EQ(read, static_cast<LSTATUS>(ERROR_BUSY));
  // The reader that gave up has not disturbed the transaction, which still commits.
  ASSERT_TRUE(CommitTransaction(txn));
  EXPECT_EQ(Get(u"a"), ERROR_SUCCESS);
}

TEST_F(RegistryTransactions, WatchesFireAtTheCommitOnly) {
  HKEY parent = nullptr;
  // Created before the transaction writes anything, since afterwards a plain change from this
  // thread would be refused.
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Veltrix", &parent), ERROR_SUCCESS);
  // Manual reset, so polling the event does not clear it.
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Watches the whole subtree and returns at once, with the event to report the change. It is
  // registered only once, so the rolled-back round must not use it up.
  ASSERT_EQ(RegNotifyChangeKeyValue(parent, TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, event, TRUE),
            ERROR_SUCCESS);
  WriteRecord();
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(RollbackTransaction(txn));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  RegCloseKey(key);
  CloseHandle(txn);
  txn = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
  WriteRecord();
  ASSERT_TRUE(CommitTransaction(txn));
  // A zero time-out only polls, so the event must already be set when the commit returns.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  CloseHandle(event);
  RegCloseKey(parent);
}

}  // namespace
