// "zelcfg providers", "zelcfg modem" and "zelcfg ports": the cipher round trip and the account
// table (never a password), the modem's replies and summary, the port and modem lists, and
// their one-line failures.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file/folder_layout.h"
#include "platform/kernel/clock.h"
#include "tests/tools/zelcfg/zelcfg_world_fixture.h"

namespace zelcfg {
namespace {

using zelcfg_test::FailureCase;
using zelcfg_test::Outcome;

constexpr char kScenario[] = R"({"devices": [
  {"address": "02:5a:11:c0:10:01", "name": "Phone", "paired": true,
   "modem": {"port": 5, "model": "+GMM: Nokia 6310i", "operator": "20416", "delayMs": 20}},
  {"address": "02:5a:11:c0:10:09", "name": "Headset", "paired": true}]})";

constexpr char kProviders[] =
    "<providers><provider ID=\"20404, 20416\" APN=\"internet.example\" Login=\"web\" Password=\"s3cret\"/>"
    "<provider ID=\"20416\" APN=\"second.example\"/></providers>";

class DialupCommands : public zelcfg_test::ZelcfgWorldTest {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelcfg-dialup-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    zel::file::UseSandbox(m_dir + "/root");
    std::filesystem::create_directories(m_dir + "/root/Program Files/Veltrix");
    ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\Veltrix\\Install]\n"
                                "\"INSTALLDIR\"=\"C:\\\\Program Files\\\\Veltrix\\\\\"\n"),
              ERROR_SUCCESS);
    Write("scenario.json", kScenario);
    Write("providers.xml", kProviders);
  }
  void TearDown() override {
    zel::file::UseDefaultLayout();
    std::filesystem::remove_all(m_dir);
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(m_dir + "/" + name, std::ios::binary) << text;
  }
  std::string Path(const std::string& name) const { return m_dir + "/" + name; }
  std::string Installed() const { return m_dir + "/root/Program Files/Veltrix/providers.bin"; }

  std::string m_dir;
  zel::clock::ScopedManualClock m_clock{zel::clock::AutoAdvance::Yes};
};

TEST_F(DialupCommands, ProvidersRoundTripAndShowAccountsWithoutPasswords) {
  Outcome o = Run({"providers", "encrypt", Path("providers.xml"), Installed()});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "enciphered '" + Path("providers.xml") + "' into '" + Installed() + "'\n");
  o = Run({"providers", "find", "20416"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out,
            "network 20416: GSM, 2 accounts\n"
            "#  APN               LOGIN  PASSWORD\n"
            "1  internet.example  web    set\n"
            "2  second.example    -      not set\n");
  EXPECT_EQ(o.out.find("s3cret"), std::string::npos);
  o = Run({"providers", "decrypt", Installed(), Path("back.xml")});
  ASSERT_EQ(o.code, 0) << o.err;
  std::ifstream back(Path("back.xml"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), kProviders);
}

TEST_F(DialupCommands, ProvidersFailuresAreOneLine) {
  ASSERT_EQ(Run({"providers", "encrypt", Path("providers.xml"), Path("p.bin")}).code, 0);
  const FailureCase cases[] = {
      {{"providers"}, 2, "zelcfg: usage: zelcfg providers encrypt|decrypt IN OUT | providers find ID [FILE]\n"},
      {{"providers", "find", "2040x"}, 2, "zelcfg: '2040x' is not a network id (MCC and MNC, like 20404)\n"},
      {{"providers", "find", "20416"}, 1, "zelcfg: no provider database 'C:\\Program Files\\Veltrix\\providers.bin'\n"},
      {{"providers", "find", "12345", Path("p.bin")},
       1,
       "zelcfg: no provider of network 12345 in '" + Path("p.bin") + "'\n"},
      {{"providers", "find", "20416", Path("providers.xml")},
       1,
       "zelcfg: '" + Path("providers.xml") + "' is not enciphered with this installation's provider key\n"},
      {{"providers", "decrypt", Path("missing.bin"), Path("out.xml")},
       1,
       "zelcfg: cannot open '" + Path("missing.bin") + "'\n"},
  };
  ExpectOneLineFailures(cases);
}

TEST_F(DialupCommands, ModemShowsTheRepliesAndWhatTheQueryFound) {
  ASSERT_EQ(Run({"providers", "encrypt", Path("providers.xml"), Installed()}).code, 0);
  const Outcome o = Run({"--scenario", Path("scenario.json"), "modem", "02:5a:11:c0:10:01"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("port: COM5\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("AT+GMM        OK      +GMM: Nokia 6310i\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("AT+COPS?      OK      +COPS: 0,2,\"20416\",2\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("query         operator found in the provider database (2 accounts)\n"), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("context       3\n"), std::string::npos) << o.out;
}

TEST_F(DialupCommands, ModemFailuresAreOneLine) {
  const std::string scenario = Path("scenario.json");
  const FailureCase cases[] = {
      {{"--scenario", scenario, "modem"}, 2, "zelcfg: usage: zelcfg modem ADDR\n"},
      {{"--scenario", scenario, "modem", "phone"},
       2,
       "zelcfg: 'phone' is not a device address (like 00:1a:7d:da:71:13)\n"},
      {{"--scenario", scenario, "modem", "02:5a:11:c0:10:09"}, 1, "zelcfg: 02:5a:11:c0:10:09 has no dial-up modem\n"},
      {{"--scenario", scenario, "modem", "02:5a:11:c0:10:0a"},
       1,
       "zelcfg: no device 02:5a:11:c0:10:0a in this world\n"},
  };
  ExpectOneLineFailures(cases);
}

TEST_F(DialupCommands, PortsListComOneAndTheModemsPort) {
  const Outcome o = Run({"--scenario", Path("scenario.json"), "ports"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out,
            "2 COM ports in use, first free COM2\n"
            "PORT  BLUETOOTH  NAME                                        HARDWARE ID\n"
            "COM1  no         Communications Port (COM1)                  ACPI\\PNP0501\n"
            "COM5  yes        Standard Serial over Bluetooth link (COM5)  "
            "{95C7A0A0-3094-11D7-A202-00508B9D7D5A}\\BLUETOOTHPORT\n"
            "\n"
            "1 modem\n"
            "#  BLUETOOTH  NAME                                PORT\n"
            "0  yes        Standard Modem over Bluetooth link  COM5\n");
}

}  // namespace
}  // namespace zelcfg
