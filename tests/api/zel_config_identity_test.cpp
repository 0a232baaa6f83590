// The identity members: the device type from the class of device, names, trust and what it
// sets for received files, removal, the paired devices, the iOS answer per instance, and the
// address, class and GUID conversions.
#include <cstring>

#include "api/device_type.h"
#include "config/app_service_settings.h"
#include "config/device_address.h"
#include "platform/text/format.h"
#include "tests/api/api_test_world.h"
#include "tests/config/config_test_support.h"

namespace api_test {
namespace {

using namespace orvapiM;

// These tests run identity members of ZELConfig against the simulated world and registry that
// ApiTest sets up. No test here calls Initialize, so the members must work on an instance that has
// only been constructed with an address. The fixture's helpers write and read one per-user service
// entry, the one SetDeviceTrust changes when the device has a record. The class table and the
// conversions are plain functions, so their tests use no fixture.
constexpr char16_t kOppEntry[] = u"Software\\Veltrix\\BTConfig\\Services\\0005";

class IdentityTest : public ApiTest {
 protected:
  static void SetOpp(const std::u16string& name, DWORD value) {
    config_test::SetDword(HKEY_CURRENT_USER, kOppEntry, name, value);
  }
  static void SetOppText(const std::u16string& name, const std::u16string& text) {
    config_test::SetValue(HKEY_CURRENT_USER, kOppEntry, name, REG_SZ, config_test::WideBytes(text, true));
  }
  // Gives 0xFFFFFFFF when the value is missing or is not four bytes long, so an absent option
  // cannot pass for 0 or 257.
  static DWORD Opp(const std::u16string& name) {
    const auto value = config_test::GetValue(HKEY_CURRENT_USER, kOppEntry, name);
    DWORD d = 0xFFFFFFFF;
    if (value && value->data.size() == sizeof d) std::memcpy(&d, value->data.data(), sizeof d);
    return d;
  }
  // Tells a missing value from an empty one, which the trust test needs because a folder is
  // emptied there. The text is cut at the first null, since stored strings carry their terminator.
  static std::u16string OppText(const std::u16string& name) {
    const auto value = config_test::GetValue(HKEY_CURRENT_USER, kOppEntry, name);
    if (!value) return u"<missing>";
    std::u16string text(value->data.size() / 2, u'\0');
    std::memcpy(text.data(), value->data.data(), text.size() * 2);
    return text.substr(0, text.find(u'\0'));
  }
};

TEST(DeviceTypeTable, ClassesOfDeviceGiveThePackagesTypes) {
  struct Case {
    std::uint32_t cod;
    ZEL_DEVICE_TYPE type;
  };
  // In 0xFFE213 the middle byte 0xE2 keeps its low five bits, giving major class 2, and the low
  // byte 0x13 without its two format bits is 0x10. That leaves 0x000210, a modem. For major class
  // 5 the top two bits of the low byte decide: 0x40 is a keyboard, 0x80 a mouse, and both together
  // (0xC0) are unknown.
  const Case cases[] = {
      {0x00010C, ZEL_DEVICE_LAPTOP},           {0x000110, ZEL_DEVICE_PDA},
      {0x000114, ZEL_DEVICE_PDA},              {0x000104, ZEL_DEVICE_COMPUTER},
      {0x000210, ZEL_DEVICE_MODEM},            {0x5A020C, ZEL_DEVICE_PHONE},
      {0x000204, ZEL_DEVICE_PHONE},            {0x240404, ZEL_DEVICE_MONO_HEADSET},
      {0x000408, ZEL_DEVICE_MONO_HEADSET},     {0x000418, ZEL_DEVICE_UNIVERSAL_HEADSET},
      {0x00041C, ZEL_DEVICE_PORTABLE_AUDIO},   {0x000428, ZEL_DEVICE_PORTABLE_AUDIO},
      {0x000414, ZEL_DEVICE_STEREO_HEADSET},   {0x000540, ZEL_DEVICE_KEYBOARD},
      {0x000580, ZEL_DEVICE_MOUSE},            {0x0005C0, ZEL_DEVICE_UNKNOWN},
      {0x000620, ZEL_DEVICE_CAMERA},           {0x000680, ZEL_DEVICE_PRINTER},
      {0x000640, ZEL_DEVICE_UNKNOWN},          {0x000300, ZEL_DEVICE_UNKNOWN},
      {0x000000, ZEL_DEVICE_UNKNOWN},          {0x001F00, ZEL_DEVICE_UNKNOWN},
      // The service bits and the format bits play no part; only five bits make the major class.
      {0xFFE213, ZEL_DEVICE_MODEM},            {0x000423, ZEL_DEVICE_STEREO_HEADSET},
  };
  for (const Case& c : cases) {
    // The high byte comes first: 0x5A020C becomes 5A, 02, 0C, the same order BthCodToDC writes.
    const BYTE devClass[3] = {static_cast<BYTE>(c.cod >> 16), static_cast<BYTE>(c.cod >> 8), static_cast<BYTE>(c.cod)};
    EXPECT_EQ(DeviceTypeOfClass(devClass), c.type) << std::hex << c.cod;
  }
}

TEST_F(IdentityTest, GetDeviceTypeReadsTheDevicesClassAndTracesItsMajorClass) {
  ZELConfig headset(kHeadset);
  EXPECT_EQ(headset.GetDeviceType(), ZEL_DEVICE_MONO_HEADSET);
  EXPECT_TRUE(Traced("+ZELConfig::GetDeviceType: MsGetDeviceInfo returns major type as audio device."));
  // The same instance is asked again after the change, so an answer kept from the first call would
  // fail here.
  m_world->UpdateDevice(kHeadset, [](sim::RemoteDevice& d) { d.classOfDevice = 0x000210; });
  EXPECT_EQ(headset.GetDeviceType(), ZEL_DEVICE_MODEM);
  ZELConfig unknown(0x0000DEADBEEF);
  EXPECT_EQ(unknown.GetDeviceType(), ZEL_DEVICE_UNKNOWN);
  EXPECT_TRUE(Traced("ZELConfig::GetDeviceType.  MsGetDeviceInfo failed"));
}

TEST_F(IdentityTest, GetDeviceNameOfAnyDeviceAndItsFailure) {
  ZELConfig config(kPhone);
  EXPECT_EQ(config.getDeviceName(kHeadset), u"Headset");
  EXPECT_EQ(config.getDeviceName(kStranger), u"Stranger");
  // A failed lookup returns an empty name; the reason is found only in the two error members.
  EXPECT_EQ(config.getDeviceName(0x0000DEADBEEF), u"");
  EXPECT_EQ(config.m_dwLastError, CONFIG_ERROR_GETTING_DEVICENAME);
  // ERROR_NOT_FOUND is 1168, which is the 0x490 in the trace below.
  EXPECT_EQ(config.m_dwExtendedError, ERROR_NOT_FOUND);
  EXPECT_TRUE(Traced("ZELConfig::Initialize.  BluetoothGetdeviceInfo failed. Error = 0x490"));
}

TEST_F(IdentityTest, ALowEnergyDevicesNameComesThroughTheStackAdapter) {
  sim::RemoteDevice tag;
  tag.address = 0x025A11C02001;
  tag.name = "Key finder";
  tag.lowEnergy = true;
  tag.paired = true;
  ASSERT_TRUE(m_world->AddDevice(tag));
  ZELConfig config(kPhone);
  EXPECT_EQ(config.getDeviceName(tag.address), u"Key finder");
  // The success code shows that the name was found without passing through the failure the
  // previous test provokes.
  EXPECT_EQ(config.m_dwLastError, HEADSET_CONFIG_SUCCESS);
}

TEST_F(IdentityTest, TrustSetsTheMaskAndTheReceivedFileOptions) {
  // The record is a precondition: without one, SetDeviceTrust leaves the file options alone, as
  // the next test shows.
  SaveDeviceRecord(kPhone, "Mira's phone");
  SetOpp(u"UUID", 0x1105);
  SetOpp(u"ImageFileOption", 0);
  // Audio starts at 3 while image and video start at 0, so one call shows both the replaced and
  // the kept case.
  SetOpp(u"AudioFileOption", 3);
  SetOpp(u"VideoFileOption", 0);
  SetOppText(u"ImageSaveFolder", u"C:\\Pictures");
  SetOppText(u"AudioSaveFolder", u"C:\\Music");
  ZELConfig config(kPhone);
  EXPECT_FALSE(config.IsDeviceTrusted());

  config.SetDeviceTrust(true);
  EXPECT_TRUE(config.IsDeviceTrusted());
  // An option at 0 becomes 257 and its save folder is emptied but not deleted; a deleted one would
  // read as "<missing>".
  EXPECT_EQ(Opp(u"ImageFileOption"), 257u);
  EXPECT_EQ(OppText(u"ImageSaveFolder"), u"");
  // An option the user chose stays, with its folder.
  EXPECT_EQ(Opp(u"AudioFileOption"), 3u);
  EXPECT_EQ(OppText(u"AudioSaveFolder"), u"C:\\Music");
  EXPECT_EQ(Opp(u"VideoFileOption"), 257u);

  // Withdrawing trust sets all three options to 0, including the audio option's 3, so the user's
  // earlier choice does not survive it.
  config.SetDeviceTrust(false);
  EXPECT_FALSE(config.IsDeviceTrusted());
  for (const char16_t* option : {u"ImageFileOption", u"AudioFileOption", u"VideoFileOption"})
    EXPECT_EQ(Opp(option), 0u) << zel::text::FormatA("%S", option);
}

TEST_F(IdentityTest, TrustOfADeviceWithoutARecordLeavesTheFileOptions) {
  SetOpp(u"UUID", 0x1105);
  SetOpp(u"ImageFileOption", 0);
  ZELConfig config(kStranger);
  config.SetDeviceTrust(true);
  // The trust itself does not depend on the record; only the file options do.
  EXPECT_TRUE(config.IsDeviceTrusted());
  EXPECT_EQ(Opp(u"ImageFileOption"), 0u);
}

TEST_F(IdentityTest, RemoveDeviceForgetsThePairingAndFindDeviceAddrsListsThePaired) {
  // The comparison is exact and ordered: phone first, then headset. The stranger is known to the
  // world but not paired, so it is absent.
  EXPECT_EQ(ZELConfig::FindDeviceAddrs(), (std::vector<BDAddress>{kPhone, kHeadset}));
  ZELConfig headset(kHeadset);
  EXPECT_EQ(headset.RemoveDevice(), ERROR_SUCCESS);
  EXPECT_EQ(ZELConfig::FindDeviceAddrs(), (std::vector<BDAddress>{kPhone}));
  // A second removal reports the missing pairing through its return value.
  EXPECT_EQ(headset.RemoveDevice(), ERROR_NOT_FOUND);
}

TEST_F(IdentityTest, IsPeeriOSIsAnsweredForEachInstancesOwnDevice) {
  // Both addresses are written as twelve hex digits padded with zeros: the device first, then the
  // local radio. The test writes no value under the key, so its existence alone gives the answer.
  const std::u16string key = zel::text::FormatW(
      u"SYSTEM\\CurrentControlSet\\services\\BTHPORT\\Parameters\\Devices\\%012I64x\\ServicesFor%012I64x\\"
      u"{00000000-deca-fade-deca-deafdecacafe}",
      kPhone, kRadio);
  config_test::CreateKey(HKEY_LOCAL_MACHINE, key);
  ZELConfig phone(kPhone);
  ZELConfig headset(kHeadset);
  EXPECT_TRUE(phone.IsPeeriOS());
  // Asking the headset between two phone queries would expose an answer shared by the instances.
  EXPECT_FALSE(headset.IsPeeriOS());
  EXPECT_TRUE(phone.IsPeeriOS());
  // Kept for the instance's life: the key going away changes nothing for it.
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str()), ERROR_SUCCESS);
  EXPECT_TRUE(phone.IsPeeriOS());
}

TEST(Conversions, AddressesClassesAndGuidsConvertBothWays) {
  BYTE bda[6] = {};
  // The highest of the six address bytes goes to index 0, so 0x025A11C01001 starts with 02 and
  // ends with 01.
  ZELConfig::BthAddrToBDA(bda, 0xFFFF025A11C01001ULL);
  const BYTE expected[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};
  EXPECT_EQ(std::memcmp(bda, expected, 6), 0);
  BDAddress back = 0;
  ZELConfig::BDAToBthAddr(&back, bda);
  EXPECT_EQ(back, 0x025A11C01001ULL);  // the two high bytes become 0

  BYTE dc[3] = {};
  ZELConfig::BthCodToDC(dc, 0xAB5A020C);
  EXPECT_EQ(dc[0], 0x5A);
  EXPECT_EQ(dc[1], 0x02);
  EXPECT_EQ(dc[2], 0x0C);
  // The high byte is filled beforehand because DCToBthCod replaces only the low 24 bits: 5A, 02,
  // 0C turn 0xAB000000 into 0xAB5A020C.
  std::uint32_t cod = 0xAB000000;
  ZELConfig::DCToBthCod(dc, &cod);
  EXPECT_EQ(cod, 0xAB5A020Cu);  // the high byte is left as it was

  const Guid in = {0x00001108, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
  GUID out{};
  // The destination pointer is returned, so a call can stand directly as an argument.
  EXPECT_EQ(ZELConfig::ToGUID(&out, in), &out);
  EXPECT_EQ(out.Data1, in.Data1);
  EXPECT_EQ(out.Data3, in.Data3);
  EXPECT_EQ(std::memcmp(out.Data4, in.Data4, 8), 0);
}

}  // namespace
}  // namespace api_test
