// ZELConfig's shell folder members: the class key found by the device address it records, and
// the folder of the device's mapped shell item class opened under My Computer.
#include <gtest/gtest.h>

#include "platform/shell/shell_execute.h"
#include "platform/text/format.h"
#include "tests/api/api_test_world.h"
#include "tests/config/config_test_support.h"

namespace api_test {
namespace {

using namespace orvapiM;

constexpr char16_t kClasses[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\CLSID\\";
constexpr char16_t kPhoneKey[] = u"{6F1B0F61-5C20-4A8B-9E5A-3C2B1D0E9F11}";

// A test reaches the protected members as a caller's derived class would.
class ShellConfig : public ZELConfig {
 public:
  using ZELConfig::GetDeviceShellUUID;
  using ZELConfig::ZELConfig;
};

class ShellFolder : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    zel::shell::ClearShellExecuteCalls();
  }
  // The type can be chosen so that a test can store the right bytes under a value type that must
  // not match.
  static void AddClassKey(const std::u16string& name, const std::vector<BYTE>& address, DWORD type = REG_BINARY) {
    config_test::SetValue(HKEY_CURRENT_USER, kClasses + name, u"ZelBdAddr", type, address);
  }
  const Bda m_phone = ToBda(kPhone);
  const std::vector<BYTE> m_phoneBytes{m_phone.begin(), m_phone.end()};
};

TEST_F(ShellFolder, TheKeyRecordingTheAddressIsFoundAndOthersArePassedOver) {
  // Three near misses come first: another address, the right bytes as a string value, and only
  // five of the six bytes. A lookup that skipped the type or length check would return one of
  // these keys.
  AddClassKey(u"{00000000-0000-0000-0000-000000000001}", {1, 2, 3, 4, 5, 6});
  AddClassKey(u"{00000000-0000-0000-0000-000000000002}", m_phoneBytes, REG_SZ);
  AddClassKey(u"{00000000-0000-0000-0000-000000000003}", {m_phone.begin(), m_phone.begin() + 5});
  AddClassKey(kPhoneKey, m_phoneBytes);
  ShellConfig config(kPhone);
  // The old text shows that the buffer is overwritten on success. The later search for the headset
  // starts with the phone's key in it and must leave it empty, so no caller can take an earlier
  // result for a new one.
  char16_t szKey[261] = u"stale";
  ASSERT_TRUE(config.GetDeviceShellUUID(m_phone.data(), szKey));
  EXPECT_EQ(std::u16string(szKey), kPhoneKey);
  const Bda headset = ToBda(kHeadset);
  EXPECT_FALSE(config.GetDeviceShellUUID(headset.data(), szKey));
  EXPECT_EQ(std::u16string(szKey), u"");
  // 0x103 is 259, the code for no more items: the search failed by reaching the end of the keys,
  // not by an error on the way.
  EXPECT_TRUE(Traced("ZELConfig::GetDeviceShellUUID RegEnumKeyEx error = 0x103"));
}

// The device-to-class map entry the shell items keep for a device.
void MapDeviceClass(BDAddress address, const std::u16string& clsid) {
  config_test::SetValue(HKEY_CLASSES_ROOT, u"CLSID\\{B4809678-1C71-48ad-9EA3-460B68E79D3C}",
                        zel::text::FormatW(u"%012I64x", address), REG_SZ, config_test::WideBytes(clsid.c_str(), true));
}

TEST_F(ShellFolder, BrowsingOpensTheDevicesFolderUnderMyComputer) {
  AddClassKey(u"{00000000-0000-0000-0000-000000000001}", m_phoneBytes);  // the older record is not asked
  MapDeviceClass(kPhone, kPhoneKey);
  ZELConfig config(kPhone);
  EXPECT_EQ(config.BrowseDeviceFiles(), CONFIG_SUCCESS);
  const auto calls = zel::shell::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, u"::{20d04fe0-3aea-1069-a2d8-08002b30309d}\\::{6f1b0f61-5c20-4a8b-9e5a-3c2b1d0e9f11}");
  EXPECT_FALSE(calls[0].hasVerb);
  EXPECT_EQ(calls[0].showCommand, SW_SHOWNORMAL);
}

TEST_F(ShellFolder, NoFolderOrAKeyThatIsNoGuidOpensNothing) {
  ShellConfig config(kPhone);
  EXPECT_EQ(config.BrowseDeviceFiles(), CONFIG_SUCCESS);
  EXPECT_TRUE(Traced("ZELConfig::StartDeviceFTPFolder - Did not find the device ftp folder uuid"));
  MapDeviceClass(kPhone, u"evil\" & calc");  // a map value that is no GUID is passed over
  EXPECT_EQ(config.BrowseDeviceFiles(), CONFIG_SUCCESS);
  EXPECT_TRUE(zel::shell::ShellExecuteCalls().empty());
}

}  // namespace
}  // namespace api_test
