// Remote services through the adapter (counts, the bit mask, switching one), the device-name
// sources (settings record, Windows records, shell items) and the device-selection dialog.
#include <gtest/gtest.h>

#include <string>

#include "config/device_settings.h"
#include "platform/text/format.h"
#include "platform/ui/scripted_presenter.h"
#include "stack/ms_names.h"
#include "stack/ms_select.h"
#include "stack/ms_services.h"
#include "tests/stack/ms_test_support.h"

namespace zel::stack::testing {
namespace {

// Checks how the adapter lists and switches a remote device's services, finds names and addresses
// in three separate sources, and runs the selection dialog. Service widens a 16-bit id to the full
// Bluetooth GUID, the form in which the service calls take and return ids. The service tests share
// a phone with one service switched off, the name tests write their records into the private
// registry, and the dialog tests queue an answer before the dialog opens. Several tests also check
// the last error, which callers need to tell a failure from an empty result.
GUID Service(WORD uuid16) { return GUID{uuid16, 0, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}}; }

class MsServicesTest : public MsStackTest {
 protected:
  // The base SetUp must run first: it loads the default world, which would otherwise overwrite the
  // change to the phone.
  void SetUp() override {
    MsStackTest::SetUp();
    // The phone has six services; the fifth is switched off on this machine.
    m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) { d.services[4].enabled = false; });
  }
};

TEST_F(MsServicesTest, TheCallersCapacityIsCopiedAndTheFullCountReported) {
  GUID listed[2] = {};
  // On input count is the capacity, on output the number of enabled services. With room for 2 and
  // 5 of the 6 enabled, two GUIDs are written, count becomes 5, and the call still succeeds.
  DWORD count = 2;
  ASSERT_EQ(MSGetInstalledServices(kPhoneBda, listed, &count), 1);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(listed[0], Service(0x1103));
  EXPECT_EQ(listed[1], Service(0x1105));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // A null list with a capacity of 0 asks only for the count.
  count = 0;
  ASSERT_EQ(MSGetInstalledServices(kPhoneBda, nullptr, &count), 1);
  EXPECT_EQ(count, 5u);
  count = 2;
  // On failure the count is set to 0, so the earlier capacity of 2 cannot be taken for a result.
  EXPECT_EQ(MSGetInstalledServices(kUnknownBda, listed, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND);
}

TEST_F(MsServicesTest, TheMaskHasOneBitPerServiceAskedFor) {
  const GUID ftp = Service(0x1106), pbap = Service(0x112F), map = Service(0x1132);
  // Bit 0 stands for the first GUID argument, bit 1 for the second, bit 2 for the third. The
  // middle service is the one switched off, hence 0b101.
  EXPECT_EQ(MSAreRemoteServicesEnabled(kPhoneBda, &ftp, &pbap, &map), 0b101u);
  // The bit follows the argument's position, not the service: the same GUID that gave bit 2 above
  // gives bit 1 here, and null arguments leave their bits clear.
  EXPECT_EQ(MSAreRemoteServicesEnabled(kPhoneBda, nullptr, &map, nullptr), 0b010u);
  EXPECT_EQ(MSIsRemoteServiceEnabled(kPhoneBda, &ftp), 1);
  EXPECT_EQ(MSIsRemoteServiceEnabled(kPhoneBda, &pbap), 0);
  EXPECT_EQ(MSAreRemoteServicesEnabled(kUnknownBda, &ftp, &pbap, &map), 0u);
  EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND);
}

TEST_F(MsServicesTest, EnablingAServiceInstallsIt) {
  const GUID pbap = Service(0x112F);
  EXPECT_EQ(MSEnableRemoteService(kPhoneBda, &pbap, TRUE), ERROR_SUCCESS);
  EXPECT_EQ(MSIsRemoteServiceEnabled(kPhoneBda, &pbap), 1);
  EXPECT_EQ(MSEnableRemoteService(kPhoneBda, &pbap, FALSE), ERROR_SUCCESS);
  EXPECT_EQ(MSIsRemoteServiceEnabled(kPhoneBda, &pbap), 0);
  // Enabling cannot add a service that the phone does not have; the call returns an error instead.
  const GUID fax = Service(0x1111);
  EXPECT_EQ(MSEnableRemoteService(kPhoneBda, &fax, TRUE), ERROR_SERVICE_DOES_NOT_EXIST);
}

TEST_F(MsServicesTest, NotLoadedTheQueriesSetTheLastErrorToGeneralFailure) {
  sim::PlatformSwitches none;
  none.bthpropsLibrary = none.irpropsLibrary = false;
  Install(none);
  const GUID ftp = Service(0x1106);
  DWORD count = 2;
  GUID listed[2];
  // Cleared before the call so that an error left by earlier code cannot satisfy the check.
  SetLastError(0);
  EXPECT_EQ(MSGetInstalledServices(kPhoneBda, listed, &count), 0);
  EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
  SetLastError(0);
  EXPECT_EQ(MSIsRemoteServiceEnabled(kPhoneBda, &ftp), 0);
  EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
  EXPECT_EQ(MSAreRemoteServicesEnabled(kPhoneBda, &ftp, nullptr, nullptr), 0u);
  EXPECT_EQ(MSEnableRemoteService(kPhoneBda, &ftp, TRUE), ERROR_GEN_FAILURE);
}

class MsNamesTest : public MsStackTest {
 protected:
  // A shell item as the desktop writes one for a paired device.
  void ShellItem(const char* clsid, const char* name, const char* address) {
    // An item takes two keys: the NameSpace entry that lists it, and the CLSID key that holds the
    // name as its default value and the address in ZelAddr. The address text is inserted unquoted,
    // so "hex:" imports as binary data.
    const std::string text = zel::text::FormatA(
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MyComputer\\NameSpace\\%s]\r\n\r\n"
        "[HKEY_CLASSES_ROOT\\CLSID\\%s]\r\n@=\"%s\"\r\n\"ZelAddr\"=%s\r\n\r\n",
        clsid, clsid, name, address);
    ASSERT_EQ(m_registry.Import(text), ERROR_SUCCESS);
  }
};

TEST_F(MsNamesTest, TheSettingsRecordGivesTheStoredName) {
  BD_NAME name;
  std::memset(name, 'x', sizeof name);
  // The world already knows this phone by name, yet the call finds nothing, because it reads only
  // the settings record. The failure also empties the buffer, replacing the x in its first place.
  EXPECT_EQ(MSGetDeviceName(kPhoneBda, name), 0);
  EXPECT_EQ(name[0], 0);
  // The record is keyed by the address in text form and is found only once Save has written it.
  CBTDevCfg record(u"02:5a:11:c0:10:01");
  std::strcpy(record.m_szName, "Mira's phone");
  ASSERT_EQ(record.Save(), ERROR_SUCCESS);
  ASSERT_EQ(MSGetDeviceName(kPhoneBda, name), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(name), "Mira's phone");
}

TEST_F(MsNamesTest, TheWindowsRecordsMapRememberedNamesExactly) {
  BD_ADDR bda = {};
  ASSERT_EQ(MsGetBdaByName(u"Studio Headset", bda), 1);
  EXPECT_EQ(std::memcmp(bda, kHeadsetBda, 6), 0);
  // The comparison is case-sensitive, so a name differing only in capitals is not found.
  EXPECT_EQ(MsGetBdaByName(u"studio headset", bda), 0);
  EXPECT_EQ(MsGetBdaByName(u"Meeting room PC", bda), 0) << "not remembered";
  WCHAR name[MS_NAME_CHARS] = {};
  ASSERT_EQ(MsGetNameByBda(kPhoneBda, name), 1);
  EXPECT_EQ(std::u16string(name), u"Mira's phone");
  EXPECT_EQ(MsGetNameByBda(kUnknownBda, name), 0);
}

TEST_F(MsNamesTest, TheShellItemsMapNamesAndSkipAddressesThatAreNotEightBytes) {
  ShellItem("{11111111-0000-0000-0000-000000000001}", "Phone", "hex:01,10,c0,11,5a,02");  // 6 bytes: skipped
  // The bytes are stored lowest first: 01,10,c0,11,5a,02,00,00 is 0x025A11C01001, the phone. It
  // shares its name with the item before it, so finding it shows that the search goes on past an
  // entry of the wrong size.
  ShellItem("{11111111-0000-0000-0000-000000000002}", "Phone", "hex:01,10,c0,11,5a,02,00,00");
  ShellItem("{11111111-0000-0000-0000-000000000003}", "Headset", "hex:01,20,c0,11,5a,02,00,00");
  BD_ADDR bda = {};
  ASSERT_EQ(MsGetBdaByNameReg(u"Phone", bda), 1);
  EXPECT_EQ(std::memcmp(bda, kPhoneBda, 6), 0);
  EXPECT_EQ(MsGetBdaByNameReg(u"phone", bda), 0);
  // The address output may be null when only the existence of the name matters.
  EXPECT_EQ(MsGetBdaByNameReg(u"Headset", nullptr), 1);
  WCHAR name[MS_NAME_CHARS] = {};
  ASSERT_EQ(MsGetNameByBdaReg(kHeadsetBda, name), 1);
  EXPECT_EQ(std::u16string(name), u"Headset");
  EXPECT_EQ(MsGetNameByBdaReg(kUnknownBda, name), 0);
}

class MsSelectTest : public MsStackTest {
 protected:
  std::shared_ptr<ui::ScriptedPresenter> m_presenter = std::make_shared<ui::ScriptedPresenter>();
  // Declared after m_presenter because it is initialised from it; members are built in the order
  // of declaration.
  ui::ScopedPresenter m_scope{m_presenter};
};

struct FilterLog {
  int calls = 0;
  std::string lastName;
};

// Returning FALSE keeps a device out of the dialog. The class arrives top byte first, so the
// headset's 0x240404 passes with 0x24, while the computer's 0x12010c does not.
BOOL OnlyHeadsets(void* pvParam, BD_ADDR, DEV_CLASS dc, BD_NAME name) {
  auto* log = static_cast<FilterLog*>(pvParam);
  ++log->calls;
  log->lastName = reinterpret_cast<const char*>(name);
  return dc[0] == 0x24;  // audio/video
}

TEST_F(MsSelectTest, TheChosenDeviceComesBackInTheAdaptersForms) {
  FilterLog log;
  ui::DialogAnswer answer;
  answer.button = IDOK;
  answer.radio = 1;
  m_presenter->Answer(answer);
  BD_ADDR bda = {};
  DEV_CLASS dc = {};
  BD_NAME name = {};
  ASSERT_EQ(MSSelectDevice(nullptr, &log, &OnlyHeadsets, bda, dc, name), 1);
  // The filter saw the phone, the headset and the computer, in that order, but only the headset
  // was left as a choice in the dialog.
  EXPECT_EQ(log.calls, 3);
  EXPECT_EQ(log.lastName, "Meeting room PC");
  EXPECT_EQ(std::memcmp(bda, kHeadsetBda, 6), 0);
  EXPECT_EQ(dc[0], 0x24);
  EXPECT_STREQ(reinterpret_cast<char*>(name), "Studio Headset");
  ASSERT_EQ(m_presenter->Shown().size(), 1u);
  EXPECT_EQ(m_presenter->Shown()[0].model.radios.size(), 1u);
  const auto calls = bluetooth::ApiCalls();
  // Stays false if the API was never called, so the final check also proves that the dialog was
  // opened through it.
  bool askedForOne = false;
  for (const auto& c : calls)
    if (c.function == "BluetoothSelectDevices")
      askedForOne = c.detail == "dwSize=88 authenticated=1 remembered=1 unknown=1 skipServices=1 devices=1 filter=1";
  EXPECT_TRUE(askedForOne);
}

TEST_F(MsSelectTest, CancellingChoosesNothing) {
  m_presenter->AnswerButton(IDCANCEL);
  BD_ADDR bda = {};
  EXPECT_EQ(MSSelectDevice(nullptr, nullptr, nullptr, bda, nullptr, nullptr), 0);
  ASSERT_EQ(m_presenter->Shown().size(), 1u);
  // Without a filter all three devices are offered, against one in the test above.
  EXPECT_EQ(m_presenter->Shown()[0].model.radios.size(), 3u);
}

}  // namespace
}  // namespace zel::stack::testing
