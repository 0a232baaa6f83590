// The dial-up member tests' machine.
#include "tests/api/dialup_api_fixture.h"

#include <filesystem>
#include <fstream>

#include "dialup/provider_cipher.h"
#include "platform/comm/serial_ports.h"
#include "platform/file/path_map.h"
#include "platform/ras/ras_dial.h"
#include "platform/registry/registry.h"
#include "platform/setupapi/modem_keys.h"
#include "platform/text/code_page.h"

namespace api_test {
namespace {

constexpr char kInstallDir[] = "C:\\Program Files\\Veltrix\\";
constexpr char kProviders[] = R"(<?xml version="1.0" encoding="windows-1252"?>
<Providers>
  <provider ID="20416" APN="wrong.example" Login="web" Password="web"/>
  <provider ID="20416" APN="internet.example" Login="mira" Password="s3cret"/>
</Providers>
)";

std::string HostOf(const std::string& windowsPath) {
  std::string host;
  EXPECT_EQ(zel::file::ToHostPath(zel::text::AnsiToWide(windowsPath), &host), ERROR_SUCCESS) << windowsPath;
  return host;
}

}  // namespace

void DialupApiTest::SetUp() {
  ApiTest::SetUp();
  ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\Veltrix\\Install]\n"
                              "\"INSTALLDIR\"=\"C:\\\\Program Files\\\\Veltrix\\\\\"\n"),
            ERROR_SUCCESS);
  std::filesystem::create_directories(HostOf(kInstallDir));
  InstallProviders(kProviders);
  zel::ras::ResetDialling();
  UseModem(PhoneModem());
  SaveDeviceRecord(kPhone, "Mira's phone");
  m_config = std::make_unique<DialupConfig>(kPhone);
  ASSERT_EQ(m_config->Initialize(), orvapiM::CONFIG_SUCCESS);
}

void DialupApiTest::TearDown() {
  if (m_config) m_config->Uninitialize();
  m_config.reset();
  zel::ras::ResetDialling();
  zel::comm::RemoveSerialPorts();
  ApiTest::TearDown();
}

sim::ModemDescription DialupApiTest::PhoneModem() {
  sim::ModemDescription m;
  m.port = 5;
  m.friendlyName = "Mira's phone modem";
  m.model = "+GMM: Nokia 6310i";
  m.operatorId = "20416";
  m.accounts = {"internet.example"};
  m.logins = {{"internet.example", "mira", "s3cret"}};
  m.delayMs = 20;
  return m;
}

void DialupApiTest::UseModem(const sim::ModemDescription& modem) {
  ASSERT_TRUE(m_world->UpdateDevice(kPhone, [&](sim::RemoteDevice& d) { d.modem = modem; }));
  zel::comm::InstallSerialPorts();
  zel::setupapi::InstallModemKeys();
}

void DialupApiTest::InstallProviders(const std::string& xml) {
  const std::string plain = std::string(kInstallDir) + "providers.xml";
  std::ofstream(HostOf(plain), std::ios::binary) << xml;
  ASSERT_EQ(EncryptFileW(zel::text::AnsiToWide(plain).c_str(),
                         zel::text::AnsiToWide(std::string(kInstallDir) + "providers.bin").c_str(), nullptr),
            ERROR_SUCCESS);
}

std::string DialupApiTest::PhoneIfValue(const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Veltrix\\PhoneIf", 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char value[4200] = {};
  DWORD size = sizeof value - 1;
  const LSTATUS rc = RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? std::string(value) : std::string();
}

void DialupApiTest::SetPhoneIfValue(const std::string& name, const std::string& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Veltrix\\PhoneIf", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

std::string DialupApiTest::UserInit() {
  HKEY folder = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96D-E325-11CE-BFC1-08002BE10318}\\0000",
                    0, KEY_READ, &folder) != ERROR_SUCCESS)
    return "(no modem)";
  char value[300] = {};
  DWORD size = sizeof value - 1;
  const LSTATUS rc = RegQueryValueExA(folder, "UserInit", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(folder);
  return rc == ERROR_SUCCESS ? std::string(value) : "(absent)";
}

std::vector<std::string> DialupApiTest::DialledAccessPoints() const {
  const std::string head = "ZELA: ZELConfig::ConnectToInternet: rasDial account ";
  std::vector<std::string> apns;
  for (const std::string& line : TraceLines())
    if (line.starts_with(head)) apns.push_back(line.substr(head.size(), line.find(',', head.size()) - head.size()));
  return apns;
}

}  // namespace api_test
