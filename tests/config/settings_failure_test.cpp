// Failed reads and writes of settings records are reported: Save answers the first failing
// write and keeps none of the record's values (one transaction), Read the first failing read.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "config/connection_settings.h"
#include "config/device_settings.h"
#include "config/device_user_settings.h"
#include "config/general_settings.h"
#include "config/install_settings.h"
#include "config/service_leaves.h"
#include "platform/registry/recorder.h"
#include "platform/registry/registry_setup.h"
#include "platform/registry/test_registry.h"

namespace {

using zel::registry::RegCall;

struct RecordCase {
  const char* label;
  std::function<std::unique_ptr<CBTCfg>()> make;
};

const RecordCase kRecords[] = {
    {"installation (values written one by one)", [] { return std::make_unique<CBTInstallCfg>(); }},
    {"device (a table of values and the link key)",
     [] {
       auto record = std::make_unique<CBTDevCfg>(u"00:1a:7d:da:71:13");
       record->m_fLinkKeyPresent = true;
       return record;
     }},
    {"general (a list of bindings)", [] { return std::make_unique<CBTGeneralCfg>(); }},
    {"file transfer service (a base and its own values)", [] { return std::make_unique<CBTFTPServiceCfg>(u"0001"); }},
    {"device per user (padded texts)", [] { return std::make_unique<CBTDevPerUserCfg>(u"00:1a:7d:da:71:13"); }},
};

// The record's values as Save writes them (names of the SetValue calls, in order), found on
// a scratch registry; the file registry of the test is selected again afterwards.
std::vector<std::u16string> WrittenNames(const RecordCase& c, const std::string& path) {
  std::vector<std::u16string> names;
  {
    zel::registry::ScopedTestRegistry scratch;
    EXPECT_EQ(c.make()->Save(), ERROR_SUCCESS);
    for (const auto& call : scratch.Calls())
      if (call.call == RegCall::SetValue) names.push_back(call.value);
  }
  EXPECT_EQ(zel::registry::UseRegistryFile(path), ERROR_SUCCESS);
  return names;
}

// Stored names are UTF-16LE blobs: the SQL literal of one.
std::string NameBlob(const std::u16string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "x'";
  for (char16_t c : name)
    for (int b : {c & 0xFF, c >> 8}) {
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  return out + "'";
}

class SettingsFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    path = ::testing::TempDir() + "zel_settings_failures_" + std::to_string(getpid()) + ".db";
    Remove();
    ASSERT_EQ(zel::registry::UseRegistryFile(path), ERROR_SUCCESS);
  }
  void TearDown() override {
    zel::registry::UseInMemoryRegistry();
    zel::registry::UseDefaultRegistry();
    Remove();
  }
  void Remove() const {
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
  }
  // SQL on a connection of its own, as another program would run it.
  std::string Exec(const std::string& sql) const {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string first;
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(
                  db, sql.c_str(),
                  [](void* out, int, char** values, char**) {
                    if (values[0] != nullptr) *static_cast<std::string*>(out) = values[0];
                    return 0;
                  },
                  &first, &message),
              SQLITE_OK)
        << (message != nullptr ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    return first;
  }
  std::string path;
};

TEST_F(SettingsFailures, SaveAnswersTheFailingWriteAndKeepsNoneOfTheRecord) {
  for (const auto& c : kRecords) {
    SCOPED_TRACE(c.label);
    const std::vector<std::u16string> names = WrittenNames(c, path);
    ASSERT_GE(names.size(), 2u);
    // The last value of the record cannot be stored; all the others could.
    Exec("CREATE TRIGGER refuse BEFORE INSERT ON reg_values WHEN NEW.name = " + NameBlob(names.back()) +
         " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(c.make()->Save(), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(Exec("SELECT COUNT(*) FROM reg_values"), "0");
    Exec("DROP TRIGGER refuse");
    EXPECT_EQ(c.make()->Save(), ERROR_SUCCESS);
    EXPECT_EQ(Exec("SELECT COUNT(*) FROM reg_values"), std::to_string(names.size()));
    Exec("DELETE FROM reg_values");
  }
}

TEST_F(SettingsFailures, ReadAnswersTheFailingRead) {
  for (const auto& c : kRecords) {
    SCOPED_TRACE(c.label);
    const std::vector<std::u16string> names = WrittenNames(c, path);
    ASSERT_FALSE(names.empty());
    ASSERT_EQ(c.make()->Save(), ERROR_SUCCESS);
    EXPECT_EQ(c.make()->Read(), ERROR_SUCCESS);
    // A row another program damaged: the registry answers ERROR_REGISTRY_CORRUPT for it.
    Exec("UPDATE reg_values SET type = 'damaged' WHERE name = " + NameBlob(names.back()));
    EXPECT_EQ(c.make()->Read(), ERROR_REGISTRY_CORRUPT);
    Exec("DELETE FROM reg_values");
  }
}

TEST_F(SettingsFailures, SavingIntoARegistryFileThatCannotBeWrittenAnswersAccessDenied) {
  CBTInstallCfg install;
  std::memcpy(install.m_szVersion, u"1.0", 8);
  ASSERT_EQ(install.Save(), ERROR_SUCCESS);
  ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
  ASSERT_EQ(::chmod(path.c_str(), 0400), 0);
  ASSERT_EQ(zel::registry::UseRegistryFile(path), ERROR_SUCCESS);
  std::memcpy(install.m_szVersion, u"2.0", 8);
  EXPECT_EQ(install.Save(), ERROR_ACCESS_DENIED);
  CBTInstallCfg stored;
  EXPECT_EQ(stored.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(stored.m_szVersion), u"1.0");
  ASSERT_EQ(zel::registry::UseInMemoryRegistry(), ERROR_SUCCESS);
  ::chmod(path.c_str(), 0600);
}

}  // namespace
