// The machine of the dial-up member tests: the api tests' world whose phone has a modem on
// COM5 (GSM, network 20416, accepting "internet.example" with the login mira / s3cret), its
// COM port, modem keys and modem node, an installed provider database, and a configuration
// object for the phone; and a view of the protected dial-up members.
#pragma once

#include <memory>
#include <string>

#include "orvapiM/zel_config.h"
#include "sim/modem.h"
#include "tests/api/api_test_world.h"

namespace api_test {

// Exposes the protected dial-up members to the tests.
class DialupConfig : public orvapiM::ZELConfig {
 public:
  using ZELConfig::ZELConfig;
  using ZELConfig::configRasEntry;
  using ZELConfig::createEntry;
  using ZELConfig::getDeviceInstancePath;
  using ZELConfig::getPortNumber;
  using ZELConfig::getRasEntry;
  using ZELConfig::rasDial;
  using ZELConfig::rasDial_manual;
  using ZELConfig::rasDial_modem;
};

inline constexpr char16_t kPhoneEntry[] = u"Mira's phone";
inline constexpr char16_t kPhoneModemName[] = u"Mira's phone modem";

class DialupApiTest : public ApiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static sim::ModemDescription PhoneModem();
  // Replaces the phone's modem and installs its port, keys and node again.
  void UseModem(const sim::ModemDescription& modem);
  // Enciphers the provider table into the installation folder.
  void InstallProviders(const std::string& xml);
  // HKCU "Software\Veltrix\PhoneIf" value as 8-bit text; empty when absent.
  static std::string PhoneIfValue(const std::string& name);
  static void SetPhoneIfValue(const std::string& name, const std::string& value);
  // The modem's "UserInit", or "(absent)".
  static std::string UserInit();
  // The "ZELConfig::ConnectToInternet: rasDial account %s, ..." APNs in trace order.
  std::vector<std::string> DialledAccessPoints() const;

  // Declared first, so that it outlives the configuration object's late callbacks.
  StatusRecorder m_status;
  std::unique_ptr<DialupConfig> m_config;
};

}  // namespace api_test
