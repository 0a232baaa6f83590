// The public mobile broadband provider database, converted by scripts/providers_from_mbpi.py
// and enciphered: real network ids find their operators' access points, and a CDMA-only
// operator is reported as CDMA.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialup/provider_settings.h"
#include "tests/dialup/dialup_test_support.h"

namespace {

using dialuptest::DialupTest;

constexpr char kSource[] = "/usr/share/mobile-broadband-provider-info/serviceproviders.xml";

class RealProvidersTest : public DialupTest {
 protected:
  void SetUp() override {
    DialupTest::SetUp();
    if (!std::filesystem::exists(kSource)) GTEST_SKIP() << "mobile-broadband-provider-info is not installed";
    const std::string plain = Host("C:\\Program Files\\Veltrix\\providers.xml");
    const std::string command = std::string("python3 '") + ZEL_SOURCE_DIR + "/scripts/providers_from_mbpi.py' '" +
                                kSource + "' '" + plain + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    InstallProviders(ReadFile("C:\\Program Files\\Veltrix\\providers.xml"));
  }
};

TEST_F(RealProvidersTest, OperatorsOfRealNetworkIdsHaveTheirAccessPoints) {
  struct Case {
    int id;
    const char* apn;  // one of the operator's access points
    bool cdma;
  } cases[] = {
      {26201, "internet.t-mobile", false},  // T-Mobile, Germany
      {23410, "mobile.o2.co.uk", false},    // O2, United Kingdom
      {310410, "broadband", false},         // AT&T, United States
      {20404, "live.vodafone.com", false},  // Vodafone, Netherlands
      {310000, "CDMA", true},               // Cricket, United States: CDMA only
  };
  cProviderSettingsXML settings;
  ASSERT_TRUE(settings.Initialize());
  for (const Case& c : cases) {
    sProvider provider;
    ASSERT_TRUE(settings.FindAPN(c.id, &provider)) << c.id;
    EXPECT_EQ(provider.IsCDMA(), c.cdma) << c.id;
    EXPECT_TRUE(std::any_of(provider.accounts.begin(), provider.accounts.end(),
                            [&](const sProvider::sAccount& a) { return a.APN == c.apn; }))
        << c.id;
  }
  sProvider none;
  EXPECT_FALSE(settings.FindAPN(99999, &none));
}

}  // namespace
