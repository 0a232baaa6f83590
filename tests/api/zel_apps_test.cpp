// The apps bridge's entry points and application object: the message boxes, the auto-
// configuration prompt, the application settings, the SDK object and the locale data.
#include "api/zel_apps.h"

#include "api/apps_app.h"
#include "api/apps_bridge_links.h"
#include "api/apps_trace.h"
#include "api/check_message_box.h"
#include "config/app_service_settings.h"
#include "core/bt_utils.h"
#include "ftp/apps_bridge_link.h"
#include "ftp/folder_item.h"
#include "package/resource_library/resource_library.h"
#include "platform/debug/debug_output.h"
#include "platform/system/system_info.h"
#include "platform/ui/message_box.h"
#include "tests/api/api_test_world.h"
#include "tests/config/config_test_support.h"

namespace api_test {
namespace {

using namespace orvapiM;

// The application object, the trace flag and the user's nation outlive a test, so they are put
// back after each one. The debug capture lasts as long as the fixture and lets the tests look for
// trace lines.
class AppsTest : public ApiTest {
 protected:
  void TearDown() override {
    // The application object may still hold an SDK object with a session on the test server, so it
    // is shut down before the base fixture.
    TheZelAppsApp().ExitInstance();
    g_dwAppsTraceFlag = 0;
    // The locale test changes the nation, so the same value is set again after every test.
    zel::system::SetUserNation(244);
    ApiTest::TearDown();
  }
  // Writes one application's entry under the current user, which LoadAppConfigs reads later.
  static void AddApplication(const std::u16string& key, DWORD uuid, const std::u16string& name) {
    const std::u16string path = std::u16string(kApplicationsKeyPath) + u"\\" + key;
    config_test::SetDword(HKEY_CURRENT_USER, path, u"UUID", uuid);
    config_test::SetValue(HKEY_CURRENT_USER, path, u"Name", REG_SZ, config_test::WideBytes(name, true));
  }
  zel::debug::ScopedCapture m_debug;
};

TEST_F(AppsTest, TheMessageBoxIconIsTheWarningUnlessInformationOrStopIsAsked) {
  struct Case {
    UINT type;
    UINT shown;
  };
  // The icon is replaced and the buttons are kept: a question with Yes and No, 0x24, becomes 0x34.
  // The icons are values of one field and not separate bits. The warning, 0x30, contains the bit
  // of the stop icon, 0x10, so the field has to be compared as a whole.
  for (const Case& c :
       {Case{MB_OK, MB_ICONWARNING}, Case{MB_ICONQUESTION | MB_YESNO, MB_ICONWARNING | MB_YESNO},
        Case{MB_ICONINFORMATION, MB_ICONINFORMATION}, Case{MB_ICONSTOP | MB_OKCANCEL, MB_ICONSTOP | MB_OKCANCEL},
        Case{MB_ICONWARNING, MB_ICONWARNING}})
    EXPECT_EQ(AppsMessageBoxType(c.type), c.shown) << std::hex << c.type;
}

TEST_F(AppsTest, BtMessageBoxShowsUnderTheBridgesCaptionWithTheWarningIcon) {
  // The answer is queued first because the call below returns only once the box has been answered.
  m_presenter->AnswerButton(IDYES);
  EXPECT_EQ(ZELAPPS_BtMessageBox(u"Send the file?", nullptr, MB_ICONQUESTION | MB_YESNO), IDYES);
  const auto shown = m_presenter->Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].model.text, u"Send the file?");
  EXPECT_EQ(shown[0].model.caption, zel::package::ResourceLibraryStrings().at(IDS_APPS_MESSAGE_BOX_CAPTION));
  EXPECT_EQ(shown[0].model.style, MB_ICONWARNING | MB_YESNO);
}

TEST_F(AppsTest, BtMessageBoxShowsNothingWhileTheRadioIsDown) {
  // The line looked for at the end is written only while tracing is on.
  g_dwAppsTraceFlag = 1;
  ASSERT_TRUE(m_world->SetRadioPower(false));
  // No button has the number 0, so a caller can tell a box that was not shown from one that was
  // answered.
  EXPECT_EQ(ZELAPPS_BtMessageBox(u"Send the file?", nullptr, MB_OK), 0);
  EXPECT_TRUE(m_presenter->Shown().empty());
  const auto lines = m_debug.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ZELAPPS_BtMessageBox not shown, device down"), lines.end());
}

TEST_F(AppsTest, TheAutoConfigurationPromptFallsBackToItsOwnTextsAndFollowsTheCheckBox) {
  // A library without strings leaves the prompt nothing to load, so the texts checked below are
  // the ones built into the code.
  zel::package::RegisterResourceLibrary(zel::package::ResourceLibraryContents::Empty);
  for (bool checked : {true, false}) {
    zel::ui::DialogAnswer answer;
    answer.button = IDOK;
    answer.verification = checked;
    m_presenter->Answer(answer);
    // The start value is neither 0 nor 1, so both passes prove that the result is written. The
    // return value is 1 either way, and the user's choice is found only in the result.
    DWORD result = 7;
    EXPECT_EQ(ZELAPPS_AskAboutAutoConfiguration(nullptr, &result), 1u);
    EXPECT_EQ(result, checked ? 1u : 0u);
  }
  const auto shown = m_presenter->Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].model.caption, u"Dial-up Networking");
  // The length guards the whole built-in text against changes without repeating it here.
  EXPECT_EQ(shown[0].model.text.size(), 348u);
  EXPECT_TRUE(shown[0].model.text.starts_with(u"Auto connection to the Internet failed.\n\n"));
  EXPECT_EQ(shown[0].model.verificationText, u"Do not use Auto Connect");
  EXPECT_FALSE(shown[0].model.verificationChecked);
  EXPECT_EQ(shown[0].model.style, MB_ICONEXCLAMATION | MB_OK);
}

TEST_F(AppsTest, TheAutoConfigurationPromptReadsTheLibraryAndMayHaveNoResultToWrite) {
  zel::ui::DialogAnswer answer;
  answer.button = IDOK;
  answer.verification = true;
  m_presenter->Answer(answer);
  // The caller may pass no place for the result even when the box is checked, and the return value
  // stays the same.
  EXPECT_EQ(ZELAPPS_AskAboutAutoConfiguration(nullptr, nullptr), 1u);
  const auto& strings = zel::package::ResourceLibraryStrings();
  const auto shown = m_presenter->Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].model.caption, strings.at(IDS_AUTO_CONFIG_CAPTION));
  EXPECT_EQ(shown[0].model.text, strings.at(IDS_AUTO_CONFIG_MESSAGE));
  EXPECT_EQ(shown[0].model.verificationText, strings.at(IDS_AUTO_CONFIG_CHECK_TEXT));
}

TEST_F(AppsTest, ACheckMessageBoxWithoutCheckTextIsAPlainMessageBox) {
  MSGBOXPARAMSW params{};
  params.cbSize = sizeof params;
  params.lpszText = u"Plain";
  params.lpszCaption = u"Caption";
  params.dwStyle = MB_OK;
  // Without check text there is no box to read, so the caller's value must come back as it was.
  BOOL checked = TRUE;
  m_presenter->AnswerButton(IDOK);
  EXPECT_EQ(CheckMessageBox(&params, nullptr, &checked), IDOK);
  EXPECT_TRUE(m_presenter->Shown()[0].model.verificationText.empty());
  EXPECT_EQ(checked, TRUE);
  ASSERT_NE(LastCheckMessageBoxLayout(), nullptr);
  // A layout is recorded for the plain box as well, but it holds no check box.
  EXPECT_FALSE(LastCheckMessageBoxLayout()->checkBox.has_value());
  // A parameter block with a wrong size is refused: the result is 0, which is no button's number.
  params.cbSize = 0;
  EXPECT_EQ(CheckMessageBox(&params, u"Check", &checked), 0);
}

TEST_F(AppsTest, ACheckMessageBoxStartsWithTheCallersStateAndRecordsItsLayout) {
  MSGBOXPARAMSW params{};
  params.cbSize = sizeof params;
  params.lpszText = u"Line one\nA second, longer line";
  params.lpszCaption = u"Caption";
  params.dwStyle = MB_ICONINFORMATION | MB_OKCANCEL;
  // The caller's state and the user's answer are opposites, so the test can tell the state shown
  // at first from the one written back. It is written back even though the box is left with
  // Cancel.
  BOOL checked = TRUE;
  zel::ui::DialogAnswer answer;
  answer.button = IDCANCEL;
  answer.verification = false;
  m_presenter->Answer(answer);
  EXPECT_EQ(CheckMessageBox(&params, u"Remember", &checked), IDCANCEL);
  EXPECT_TRUE(m_presenter->Shown()[0].model.verificationChecked);
  EXPECT_EQ(checked, FALSE);
  const CheckBoxLayoutInput* geometry = LastCheckMessageBoxGeometry();
  const CheckBoxLayout* layout = LastCheckMessageBoxLayout();
  ASSERT_TRUE(geometry != nullptr && layout != nullptr && layout->checkBox.has_value());
  // The check text has 8 characters of 7 units each, and the box adds 18 for its mark and 1 more:
  // 56 + 18 + 1 = 75.
  EXPECT_EQ(layout->checkBox->Width(), 8 * 7 + 18 + 1);
  // The recorded geometry is from before the check box was placed, and the layout is from after,
  // so the difference is the room that was added.
  EXPECT_GT(layout->dialog.Height(), geometry->dialog.Height());
}

TEST_F(AppsTest, LanAccessApplicationsAreFollowedByTheirNetworkCopies) {
  // This entry should give four configurations: itself and copies for 0x1116, 0x1117 and 0x1115,
  // in that order and under the same name. The second entry gives only itself, which makes five in
  // all.
  AddApplication(u"0001", 0x1102, u"LAN Access");
  AddApplication(u"0002", 0x1105, u"Object Push");
  TheZelAppsApp().LoadAppConfigs();
  std::vector<CBTAppCfg*> configs;
  TheZelAppsApp().GetAppConfigs(configs);
  std::vector<DWORD> uuids;
  for (CBTAppCfg* c : configs) {
    uuids.push_back(c->m_dwUUID);
    EXPECT_EQ(c->m_guid.Data2, 0x0000);
  }
  EXPECT_EQ(uuids, (std::vector<DWORD>{0x1102, 0x1116, 0x1117, 0x1115, 0x1105}));
  // The size is asserted again because the comparison above does not stop the test, and the next
  // lines use an index.
  ASSERT_EQ(configs.size(), 5u);
  // The first part of a copy's GUID carries the copy's own UUID, not the 0x1102 it was made from.
  EXPECT_EQ(configs[1]->m_guid.Data1, 0x1116u);
  EXPECT_EQ(std::u16string(configs[3]->m_szName), u"LAN Access");
  TheZelAppsApp().ClearAppConfigs();
  // The vector still holds pointers from before the clearing, so it is emptied without using them,
  // and whatever it holds next comes from the second call alone.
  configs.clear();
  TheZelAppsApp().GetAppConfigs(configs);
  EXPECT_TRUE(configs.empty());
}

TEST_F(AppsTest, TheSdkObjectIsKeptWhenItsConnectionFailedAndGoesWithCloseOrvApi) {
  g_dwAppsTraceFlag = 1;
  // The server goes down before the object is first asked for, so the object is made but its
  // connection fails.
  m_server->GoDown();
  COrvAPI* api = TheZelAppsApp().GetOrvApi();
  ASSERT_NE(api, nullptr);
  // The second call returns the kept object and does not try again, which is why the server has
  // seen just one session.
  EXPECT_EQ(TheZelAppsApp().GetOrvApi(), api);
  EXPECT_EQ(m_server->Sessions().size(), 1u);
  const auto lines = m_debug.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CZelAppsApp ConnectToServer failed 79"), lines.end());
  TheZelAppsApp().CloseOrvApi();
  EXPECT_TRUE(m_server->Sessions().empty());
}

TEST_F(AppsTest, StartUpReadsTheTraceFlagAndTheUsersLocale) {
  // The flag has to be in the registry before InitInstance, which reads it.
  config_test::SetDword(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\BtConfig\\Debug", u"BtAppsTraceFlag", 1);
  struct Case {
    GEOID nation;
    std::u16string separator;
    UINT codePage;
  };
  // One application object is initialised three times in a row, so each start must replace the
  // separator and code page of the nation before. The code page returns to 1252 in the third case
  // after 932 in the second.
  for (const Case& c : {Case{94, u".", 1252}, Case{122, u",", 932}, Case{84, u"\u00A0", 1252}}) {
    ASSERT_TRUE(zel::system::SetUserNation(c.nation));
    EXPECT_EQ(TheZelAppsApp().InitInstance(), TRUE);
    EXPECT_EQ(TheZelAppsApp().ThousandsSeparator(), c.separator);
    EXPECT_EQ(TheZelAppsApp().m_nAnsiCodePage, c.codePage);
    EXPECT_EQ(TheZelAppsApp().m_fExiting.load(), 0u);
  }
  EXPECT_EQ(g_dwAppsTraceFlag.load(), 1u);
  // 65001 is UTF-8. This code page does not follow the nation, unlike the ANSI one above.
  EXPECT_EQ(TheZelAppsApp().m_nTextCodePage, 65001u);
  // Leaving sets the exiting flag that every start clears, so the object can be started again
  // afterwards.
  TheZelAppsApp().ExitInstance();
  EXPECT_EQ(TheZelAppsApp().m_fExiting.load(), 1u);
}

TEST_F(AppsTest, TheHookSettersFillTheApplicationsSlots) {
  // The plus sign turns a lambda without captures into a plain function pointer, which is what the
  // setters take.
  ZELAPPS_SetRefreshAppCb(+[] {});
  ZELAPPS_SetFtpClosedAppCb(+[](const BYTE*) {});
  ZELAPPS_SetBrowseAppCb(+[](LPCITEMIDLIST) {});
  ZELAPPS_SetItemCreatedAppCb(+[](CFolderItem*, BOOL) { return 1; });
  EXPECT_NE(TheZelAppsApp().m_pfnRefresh.load(), nullptr);
  EXPECT_NE(TheZelAppsApp().m_pfnFtpClosed.load(), nullptr);
  // Calling through the slot shows that it holds this very hook and not just some pointer.
  EXPECT_EQ(TheZelAppsApp().m_pfnItemCreated.load()(nullptr, FALSE), 1);
  // Null empties a slot. The hooks are taken out again because the application object is shared
  // with the other tests.
  ZELAPPS_SetRefreshAppCb(nullptr);
  ZELAPPS_SetFtpClosedAppCb(nullptr);
  ZELAPPS_SetBrowseAppCb(nullptr);
  ZELAPPS_SetItemCreatedAppCb(nullptr);
  EXPECT_EQ(TheZelAppsApp().m_pfnRefresh.load(), nullptr);
}

TEST_F(AppsTest, FolderManagersAreFoundByTheWholeAddressFirstAddedFirst) {
  InstallFileBrowserLinks();
  const BYTE phone[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};
  // These two addresses differ from the phone's only in the last or the first byte, so a
  // comparison that leaves out either end would find a manager where there is none.
  const BYTE lastByte[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x02};
  const BYTE firstByte[6] = {0x03, 0x5A, 0x11, 0xC0, 0x10, 0x01};
  CDeviceFolderMgr* first = ZELAPPS_AddFolderMgr(phone, u"Mira's phone", FALSE);
  // Adding the same address again makes a second manager and does not return the first.
  CDeviceFolderMgr* second = ZELAPPS_AddFolderMgr(phone, u"again", FALSE);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, first);
  EXPECT_EQ(ZELAPPS_FindFolderMgr(phone), first);
  EXPECT_EQ(ZELAPPS_FindFolderMgr(lastByte), nullptr);
  EXPECT_EQ(ZELAPPS_FindFolderMgr(firstByte), nullptr);
  EXPECT_EQ(std::u16string(first->GetRootItem()->GetName()), u"Mira's phone");
  // The folder tree reaches the same list through its bridge.
  ASSERT_NE(GetFolderAppsBridge(), nullptr);
  EXPECT_EQ(GetFolderAppsBridge()->FindFolderMgr(phone), first);
  // A search by root item can reach the second manager, which the search by address cannot while
  // the first is there.
  EXPECT_EQ(GetFolderAppsBridge()->FindFolderMgrOfRoot(second->GetRootItem()), second);
  // Only the first match is removed, so the second manager then becomes the one that is found.
  EXPECT_TRUE(ZELAPPS_RemoveFolderMgr(phone));
  EXPECT_EQ(ZELAPPS_FindFolderMgr(phone), second);
  EXPECT_FALSE(ZELAPPS_RemoveFolderMgr(lastByte));
  ZELAPPS_DeleteAllFolderMgrs();
  EXPECT_EQ(ZELAPPS_FindFolderMgr(phone), nullptr);
}

TEST_F(AppsTest, FtpConnectionsAreSeenAndEndedAcrossEveryManager) {
  InstallFileBrowserLinks();
  const BYTE phone[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};
  const BYTE headset[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x02};
  CDeviceFolderMgr* a = ZELAPPS_AddFolderMgr(phone, u"phone", FALSE);
  ZELAPPS_AddFolderMgr(headset, u"headset", FALSE);
  EXPECT_FALSE(ZELAPPS_IsAnyFtpConnected());
  // Only one of the two managers gets a connection, and that is enough for the question about any.
  a->SetFtpConnection(7);
  EXPECT_TRUE(ZELAPPS_IsAnyFtpConnected());
  EXPECT_NE(a->GetFtpCommandMgr(), nullptr);
  ZELAPPS_ClearAllOrvApi();
  ZELAPPS_TerminateAllFtp();
  // After the application has left, its managers are gone too, so no connection can be reported
  // any more.
  TheZelAppsApp().ExitInstance();
  EXPECT_EQ(ZELAPPS_FindFolderMgr(phone), nullptr);
  EXPECT_FALSE(ZELAPPS_IsAnyFtpConnected());
}

}  // namespace
}  // namespace api_test
