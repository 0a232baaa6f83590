// "zelcfg settings general|services|connections" in-process: the tables they print, secrets
// hidden, the empty cases and the usage errors.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "appsvc_test_support.h"
#include "config/app_service_settings.h"
#include "config/connection_routines.h"
#include "config/general_settings.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/zelcfg_run.h"

using namespace appsvc_test;
using namespace config_test;

namespace {

// The tests run the command inside the test process against a test registry and compare its exit
// code, standard output and error text. Registry content is prepared first, either through the
// settings classes and routines or by seeding keys directly. The printed table is then split into
// lines, and single rows are reduced to a form that does not depend on column widths.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

Outcome RunZelcfg(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = zelcfg::Run(args, out, err);
  return {code, out.str(), err.str()};
}

// The newline that ends the output adds no element, but an empty line in the middle stays as an
// empty string, and the services test counts on that.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line of the table whose first cell is name, with its cells' padding collapsed.
std::string Row(const std::string& text, const std::string& name) {
  for (const std::string& line : Lines(text)) {
    // The two spaces after the name demand that the first cell ends there, so a longer name with
    // the same beginning is passed over. Only position 0 counts, which keeps "DeviceName" from
    // matching inside "UnnamedDeviceName".
    if (line.rfind(name + "  ", 0) != 0) continue;
    std::string collapsed;
    for (size_t i = 0; i < line.size(); ++i) {
      // Two or more spaces separate cells and become one " | ", however wide the column is. A
      // single space belongs to the cell's text, as in "My computer".
      if (line[i] == ' ' && i + 1 < line.size() && line[i + 1] == ' ') {
        while (i + 1 < line.size() && line[i + 1] == ' ') ++i;
        collapsed += " | ";
        continue;
      }
      collapsed += line[i];
    }
    return collapsed;
  }
  // The missing name is returned as text, so the failed comparison itself says which row was not
  // found.
  return "(no row " + name + ")";
}

TEST(ZelcfgSettingsGeneral, PrintsEveryValueWithTheDefaultsOfAFreshRegistry) {
  zel::registry::ScopedTestRegistry reg;
  const Outcome r = RunZelcfg({"settings", "general"});
  EXPECT_EQ(r.code, zelcfg::kExitOk);
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = Lines(r.out);
  // One heading, 116 values and the closing note that there is no key yet.
  ASSERT_EQ(lines.size(), 1 + 116 + 1u);
  EXPECT_EQ(lines.front().rfind("VALUE ", 0), 0u);
  EXPECT_EQ(lines.back(), "(no General key in HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig: these are the defaults)");
  EXPECT_EQ(Row(r.out, "UnnamedDeviceName"), "UnnamedDeviceName | <No Name>");
  EXPECT_EQ(Row(r.out, "QuintaraMessageShowTimeMs"), "QuintaraMessageShowTimeMs | 15000");
  EXPECT_EQ(Row(r.out, "PinCode"), "PinCode | (not set)");
  EXPECT_EQ(Row(r.out, "LastAv"), "LastAv | 00 00 00 00 00 00");
  EXPECT_EQ(Row(r.out, "ProximityInStack"), "ProximityInStack | 1 | read only");
  // The last cell must not be padded to the width of its column.
  for (const std::string& line : lines) EXPECT_NE(line.back(), ' ') << line;
}

TEST(ZelcfgSettingsGeneral, ShowsStoredValuesButNeverThePinCode) {
  zel::registry::ScopedTestRegistry reg;
  CBTGeneralCfg cfg;
  zel::config::CopyWideField(cfg.m_szPinCode, u"8642");
  zel::config::CopyWideField(cfg.m_szDeviceName, u"My computer");
  // With all 32 bits set, the row shows that the value is printed as unsigned, in decimal and in
  // hexadecimal.
  cfg.m_dwExtendedSettingsMask = 0xFFFFFFFF;
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);
  const Outcome r = RunZelcfg({"settings", "general"});
  EXPECT_EQ(r.code, zelcfg::kExitOk);
  // Save has created the key, so the note about defaults is gone and one line fewer remains than
  // with a fresh registry.
  EXPECT_EQ(Lines(r.out).size(), 117u);
  EXPECT_EQ(Row(r.out, "PinCode"), "PinCode | (set)");
  EXPECT_EQ(r.out.find("8642"), std::string::npos);
  EXPECT_EQ(Row(r.out, "DeviceName"), "DeviceName | My computer");
  EXPECT_EQ(Row(r.out, "ExtendedSettingsMask"), "ExtendedSettingsMask | 4294967295 (0xffffffff)");
}

TEST(ZelcfgSettingsServices, ListsServicesThenApplicationsInRegistryOrder) {
  zel::registry::ScopedTestRegistry reg;
  // The second entry is seeded before the first, so the expected order can only come from the key
  // names and not from the order of creation.
  SeedEntry(kServicesKeyPath, u"0002", 0x1105, u"Object Push");
  SeedEntry(kServicesKeyPath, u"0001", 0x1101, u"Serial Port");
  // Only entry 0001 gets these two values. Entry 0002 lacks them and shows the fallbacks, "no" and
  // 0, in the same columns.
  SetDword(HKEY_CURRENT_USER, std::u16string(kServicesKeyPath) + u"\\0001", u"Auto", 1);
  SetDword(HKEY_CURRENT_USER, std::u16string(kServicesKeyPath) + u"\\0001", u"SecurityId", 12);
  SeedEntry(kApplicationsKeyPath, u"0001", 0x1234, u"Custom client");
  const Outcome r = RunZelcfg({"settings", "services"});
  EXPECT_EQ(r.code, zelcfg::kExitOk);
  const std::vector<std::string> lines = Lines(r.out);
  // The services take a title, a heading and two rows, then comes a blank line, and the
  // applications take a title, a heading and one row: 4 + 1 + 3 = 8.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "services (HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\Services)");
  // A single line is handed over because both tables have an entry 0001, and a search through the
  // whole output would stop at the first.
  EXPECT_EQ(Row(lines[2], "0001"), "0001 | 0x1101 serial port | Serial Port | yes | yes | yes | yes | 12");
  EXPECT_EQ(Row(lines[3], "0002"), "0002 | 0x1105 object push | Object Push | no | yes | yes | yes | 0");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "applications (HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\Applications)");
  // This UUID is printed without a service name behind it, and an application row has one yes or
  // no column fewer than a service row.
  EXPECT_EQ(Row(lines[7], "0001"), "0001 | 0x1234 | Custom client | no | yes | yes | 0");
}

TEST(ZelcfgSettingsServices, SaysSoWhenThereAreNoEntries) {
  zel::registry::ScopedTestRegistry reg;
  const Outcome r = RunZelcfg({"settings", "services"});
  EXPECT_EQ(r.code, zelcfg::kExitOk);
  EXPECT_EQ(r.out,
            "services (HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\Services)\n(no entries)\n\n"
            "applications (HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\Applications)\n(no entries)\n");
}

TEST(ZelcfgSettingsConnections, ListsEachEntryWithItsDeviceAndService) {
  zel::registry::ScopedTestRegistry reg;
  const BYTE address[6] = {0x00, 0x1a, 0x7d, 0xda, 0x71, 0x13};
  const BYTE devClass[3] = {0x0c, 0x02, 0x5a};
  // The two entries differ in name, service and the flag before the last argument, where 1 is
  // printed as "yes" and 0 as "no". Address and class bytes appear in array order, in lower case.
  ASSERT_EQ(CreateConnection(u"Phone Dial-up", u"Dial-up Networking", 0x1103, address, devClass, "My Phone", 1, 0),
            ERROR_SUCCESS);
  ASSERT_EQ(CreateConnection(u"Phone LAN", u"LAN Access", 0x1102, address, devClass, "My Phone", 0, 0), ERROR_SUCCESS);
  const Outcome r = RunZelcfg({"settings", "connections"});
  EXPECT_EQ(r.code, zelcfg::kExitOk);
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("CONNECTION ", 0), 0u);
  EXPECT_EQ(Row(r.out, "Phone Dial-up"),
            "Phone Dial-up | 00:1a:7d:da:71:13 | My Phone | 0c 02 5a | 0x1103 | Dial-up Networking | yes | 0");
  EXPECT_EQ(Row(r.out, "Phone LAN"),
            "Phone LAN | 00:1a:7d:da:71:13 | My Phone | 0c 02 5a | 0x1102 | LAN Access | no | 0");
}

TEST(ZelcfgSettingsConnections, SaysSoWhenThereAreNone) {
  zel::registry::ScopedTestRegistry reg;
  const Outcome r = RunZelcfg({"settings", "connections"});
  EXPECT_EQ(r.code, zelcfg::kExitOk);
  EXPECT_EQ(r.out, "(no connection entries in HKEY_CURRENT_USER\\Software\\Veltrix\\Connections)\n");
}

TEST(ZelcfgSettingsAppsvc, ExtraArgumentsAreAUsageError) {
  zel::registry::ScopedTestRegistry reg;
  // Each record name is followed by one argument too many. The usage line must name that same
  // record, and nothing may reach standard output.
  for (const std::string record : {"general", "services", "connections"}) {
    const Outcome r = RunZelcfg({"settings", record, "extra"});
    EXPECT_EQ(r.code, zelcfg::kExitUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zelcfg: usage: zelcfg settings " + record + "\n");
  }
}

}  // namespace
