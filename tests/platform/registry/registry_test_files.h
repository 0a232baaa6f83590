// Database files for registry tests: a fresh path per test under the test's temporary folder,
// removed (with its WAL and shared-memory companions) afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

class TestDatabaseFile {
 public:
  TestDatabaseFile() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_path = ::testing::TempDir() + "zel_registry_" + info->test_suite_name() + "_" + info->name() + "_" +
             std::to_string(getpid()) + ".db";
    Remove();
  }
  ~TestDatabaseFile() { Remove(); }
  TestDatabaseFile(const TestDatabaseFile&) = delete;
  TestDatabaseFile& operator=(const TestDatabaseFile&) = delete;
  const std::string& path() const { return m_path; }

 private:
  void Remove() const {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((m_path + suffix).c_str());
  }
  std::string m_path;
};
