// The dial-up tests' sandbox, registry and fixtures.
#include "tests/dialup/dialup_test_support.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "dialup/provider_cipher.h"
#include "platform/file/folder_layout.h"
#include "platform/file/path_map.h"
#include "platform/text/code_page.h"

namespace dialuptest {

// The sandbox has to be in force before the first Host call, since Host maps Windows paths through
// the layout set there. mkdtemp replaces the six X's in place, so the pattern is a writable string
// that then holds the real folder name.
void DialupTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zel-dialup-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  m_root = pattern;
  zel::file::UseSandbox(m_root);
  std::filesystem::create_directories(Host(kInstallDir));
  ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\Veltrix\\Install]\n"
                              "\"INSTALLDIR\"=\"C:\\\\Program Files\\\\Veltrix\\\\\"\n"),
            ERROR_SUCCESS);
}

// The default layout comes back first, so that no path maps into the folder being deleted. The
// error_code overload keeps a failed removal from throwing.
void DialupTest::TearDown() {
  zel::file::UseDefaultLayout();
  std::error_code ignored;
  std::filesystem::remove_all(m_root, ignored);
}

std::string DialupTest::Host(const std::string& windowsPath) {
  std::string host;
  EXPECT_EQ(zel::file::ToHostPath(zel::text::AnsiToWide(windowsPath), &host), ERROR_SUCCESS) << windowsPath;
  return host;
}

// The parent folder must exist: a stream that cannot open drops the bytes without an error. An
// existing file is replaced.
void DialupTest::WriteFile(const std::string& windowsPath, const std::string& bytes) {
  std::ofstream(Host(windowsPath), std::ios::binary) << bytes;
}

// A missing file reads as "", the same as an empty one.
std::string DialupTest::ReadFile(const std::string& windowsPath) {
  std::ifstream in(Host(windowsPath), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads from the host's file system, outside the sandbox. A missing fixture marks the test failed
// but still returns "".
std::string DialupTest::Fixture(const std::string& name) {
  std::ifstream in(std::string(ZEL_DIALUP_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The plain providers.xml stays beside providers.bin. A failed ASSERT leaves this helper, not the
// calling test.
void DialupTest::InstallProviders(const std::string& plainText) {
  const std::string plain = std::string(kInstallDir) + "providers.xml";
  WriteFile(plain, plainText);
  ASSERT_EQ(EncryptFileW(zel::text::AnsiToWide(plain).c_str(),
                         zel::text::AnsiToWide(std::string(kInstallDir) + "providers.bin").c_str(), nullptr),
            ERROR_SUCCESS);
}

}  // namespace dialuptest
