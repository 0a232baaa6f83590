// A temporary host directory holding drive C and every known folder, for one test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file/folder_layout.h"

namespace zel::file {

// Gives each test a fresh temporary directory on the host and makes it the root of the path layout
// through UseSandbox. Derived fixtures that override SetUp must call this one first, since the
// helpers build host paths from the root it sets.
class SandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zel-file-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then holds the real name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    UseSandbox(m_root);
  }
  void TearDown() override {
    std::error_code ignored;
    // A test may have taken away the owner's rights, which would stop the removal below. Errors
    // are ignored so that cleanup cannot throw.
    std::filesystem::permissions(m_root, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_root, ignored);
  }

  const std::string& Root() const { return m_root; }
  std::string Host(const std::string& relative) const { return m_root + "/" + relative; }
  void WriteHostFile(const std::string& relative, const std::string& contents) const {
    std::filesystem::create_directories(std::filesystem::path(Host(relative)).parent_path());
    std::ofstream(Host(relative), std::ios::binary) << contents;
  }
  std::string ReadHostFile(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool HostExists(const std::string& relative) const { return std::filesystem::exists(Host(relative)); }

 private:
  std::string m_root;
};

}  // namespace zel::file
