// Shared set-up of the dial-up tests: a sandbox drive with the installation folder, a private
// registry whose install settings point there, the fixture files, and the platform's classes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/registry/test_registry.h"

namespace dialuptest {

// "C:\Program Files\Veltrix\" (with its backslash), as "INSTALLDIR" holds it.
inline constexpr char kInstallDir[] = "C:\\Program Files\\Veltrix\\";

class DialupTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The host path of a Windows path.
  static std::string Host(const std::string& windowsPath);
  static void WriteFile(const std::string& windowsPath, const std::string& bytes);
  static std::string ReadFile(const std::string& windowsPath);
  // The text of tests/dialup/fixtures/<name>.
  static std::string Fixture(const std::string& name);
  // Enciphers the text into the installation folder's providers.bin (asserts success).
  static void InstallProviders(const std::string& plainText);

  zel::registry::ScopedTestRegistry m_registry;

 private:
  std::string m_root;
};

}  // namespace dialuptest
