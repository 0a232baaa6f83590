// The PIM member tests' machine.
#include "tests/api/pim_api_fixture.h"

#include "package/pim_interface/pim_interface_library.h"
#include "package/setup_library/setup_library.h"
#include "platform/file/path_map.h"

namespace api_test {

void PimApiTest::SetUp() {
  ApiTest::SetUp();
  ASSERT_TRUE(m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) {
    d.services.push_back({0x1104, "IrMC Sync", 8, 0, true, {}});
    d.services.push_back({0x1105, "Object Push", 9, 0, true, {}});
  }));
  SaveDeviceRecord(kPhone, "Mira's phone");
  sim::ThePimPhoneServer().Reset();
  zel::package::RegisterSetupLibrary();
  zel::package::ClearSetupLibraryCalls();
  zel::package::RegisterPimInterfaceLibrary();
  zel::package::ClearPimInterfaceCalls();
  zel::package::SetPimInterfaceFailure(0);
}

void PimApiTest::TearDown() {
  sim::ThePimPhoneServer().WaitIdle();
  sim::ThePimPhoneServer().Reset();
  ApiTest::TearDown();
}

std::unique_ptr<orvapiM::ZELConfig> PimApiTest::ArmedConfig(sim::Address address) {
  auto config = std::make_unique<orvapiM::ZELConfig>(address);
  EXPECT_EQ(config->Initialize(), orvapiM::CONFIG_SUCCESS);
  config->SetCallbacks(nullptr, {}, nullptr, {});
  return config;
}

std::u16string PimApiTest::WriteFile(const std::string& relative, const std::string& contents) const {
  WriteHostFile(relative, contents);
  std::u16string path = u"C:\\";
  for (char c : relative) path += c == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(c));
  return path;
}

std::string PimApiTest::HostOf(const std::u16string& windowsPath) const {
  std::string host;
  EXPECT_EQ(zel::file::ToHostPath(windowsPath, &host), 0u);
  return host;
}

std::string Card(const std::string& lines) { return "BEGIN:VCARD\r\nVERSION:2.1\r\n" + lines + "END:VCARD\r\n"; }

std::string Calendar(const std::string& kind, const std::string& lines) {
  return "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:" + kind + "\r\n" + lines + "END:" + kind + "\r\nEND:VCALENDAR\r\n";
}

}  // namespace api_test
