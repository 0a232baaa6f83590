// The file-action job: the remote file is fetched into the local copy folder (an older copy
// replaced without asking) and then opened, printed or mailed with the copy attached; device
// names reach the shell only as plain names, never expanded.
#include <gtest/gtest.h>

#include <memory>

#include "ftp/file_actions.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell_actions.h"
#include "platform/ui/scripted_presenter.h"
#include "tests/ftp/file_get_support.h"

namespace {
using sim::FtpOp;
using zel::shell::ShellActionSource;

// Fetches a remote file into C:\Copies and follows it to the shell or to the print verb. Setup
// leaves an older copy of report.txt in that folder, wraps the recording bridge in one that knows
// the copy folder, and lists the device. Act sets the state that selects the action, runs the job
// and waits for its end; the tests then read the recorded shell actions and verbs.
class FileAction : public zel::ftp_test::FileJobWorld {
 protected:
  void SetUp() override {
    Dir().Write("report.txt", "remote report");
    // To the shell this name looks like an environment variable, and in a mailto address the
    // ampersand would start a new field.
    Dir().Write("%TEMP%&x.txt", "odd name");
    FileJobWorld::SetUp();
    std::filesystem::create_directories(Local("Copies"));
    std::ofstream(Local("Copies/report.txt"), std::ios::binary) << "older copy";
    m_pCopyBridge = std::make_unique<zel::ftp_test::CopyFolderBridge>(m_bridge, u"C:\\Copies");
    HKEY hKey = nullptr;  // the default mail program's scheme
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"mailto", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(hKey);
    ListTree(Root());
    // Leaves only the actions of the test itself in the record.
    zel::shell::ClearShellActions();
  }
  void TearDown() override {
    // The world goes down first, while the copy bridge it worked with still exists; the bridge
    // wraps m_bridge and is released after that.
    FileJobWorld::TearDown();
    m_pCopyBridge.reset();
  }
  void Act(CBtnCommandStateMgr::eAPP_STATE eState, std::u16string_view name) {
    // The state must be set before the command is started, as it decides what happens to the copy:
    // eIdle opens it, eFileEmail mails it and eFilePrint prints it.
    m_pMgr->SetCurrentAppState(eState);
    ASSERT_TRUE(m_pMgr->ExecuteFileActionCmd(Root(), Item(name)));
    Settle();
    ExpectCleanEnd();
  }

  // Declared ahead of m_scope, which is initialized from it; members are constructed in the order
  // they are declared.
  std::shared_ptr<zel::ui::ScriptedPresenter> m_presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter m_scope{m_presenter};
  std::unique_ptr<zel::ftp_test::CopyFolderBridge> m_pCopyBridge;
};

TEST_F(FileAction, TheFetchedCopyIsOpenedPrintedOrMailed) {
  struct Case {
    CBtnCommandStateMgr::eAPP_STATE eState;
    std::u16string shellFile;  // empty: no shell action, the print verb instead
  };
  const Case cases[] = {
      {CBtnCommandStateMgr::eIdle, u"C:\\Copies\\report.txt"},
      {CBtnCommandStateMgr::eFileEmail, u"mailto:?attach=C:\\Copies\\report.txt"},
      {CBtnCommandStateMgr::eFilePrint, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eState);
    zel::shell::ClearShellActions();
    // Shell actions are cleared for each case, but verbs pile up in the bridge, so a case compares
    // with the count it began with.
    const size_t nVerbs = m_pCopyBridge->Verbs().size();
    Act(c.eState, u"report.txt");
    // Different text from the older copy, so this also proves the replacement.
    EXPECT_EQ(ReadHost(Local("Copies/report.txt")), "remote report");
    EXPECT_EQ(m_pMgr->GetJobResult(), 0u);
    const auto actions = zel::shell::RecordedShellActions();
    if (c.shellFile.empty()) {
      EXPECT_TRUE(actions.empty());
      ASSERT_EQ(m_pCopyBridge->Verbs().size(), nVerbs + 1);
      EXPECT_EQ(m_pCopyBridge->Verbs().back().path, u"C:\\Copies\\report.txt");
      EXPECT_EQ(m_pCopyBridge->Verbs().back().verb, u"print");
    } else {
      ASSERT_EQ(actions.size(), 1u);
      EXPECT_EQ(actions[0].source, ShellActionSource::ShellExecuteEx);
      EXPECT_EQ(actions[0].verb, u"");  // the default verb
      EXPECT_EQ(actions[0].file, c.shellFile);
      EXPECT_EQ(m_pCopyBridge->Verbs().size(), nVerbs);
    }
  }
  // One fetch per action; the older copy was replaced without a prompt.
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Get).size(), 3u);
  EXPECT_TRUE(m_presenter->Shown().empty());
}

TEST_F(FileAction, ADeviceNameReachesTheShellAsItIsAndTheMailCannotGrowFields) {
  Act(CBtnCommandStateMgr::eIdle, u"%TEMP%&x.txt");
  Act(CBtnCommandStateMgr::eFileEmail, u"%TEMP%&x.txt");
  const auto actions = zel::shell::RecordedShellActions();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].file, u"C:\\Copies\\%TEMP%&x.txt");
  // The percent signs become %25 and the ampersand %26, so the name stays one attachment, while
  // the open action above gets the name unchanged.
  EXPECT_EQ(actions[1].file, u"mailto:?attach=C:\\Copies\\%25TEMP%25%26x.txt");
  EXPECT_EQ(ReadHost(Local("Copies/%TEMP%&x.txt")), "odd name");
}

TEST(FileActionMailto, EveryCharacterThatCouldEndTheAttachmentIsEncoded) {
  struct Case {
    std::u16string_view path;
    std::u16string_view url;
  };
  // In the second row a bare ampersand would end the attachment and start a "to" field. The last
  // row shows that other characters are encoded as their UTF-8 bytes: U+00E9 gives C3 A9.
  const Case cases[] = {
      {u"C:\\a.txt", u"mailto:?attach=C:\\a.txt"},
      {u"C:\\a b&to=x@y.z?.txt", u"mailto:?attach=C:\\a%20b%26to%3Dx%40y.z%3F.txt"},
      {u"C:\\#%\"<>", u"mailto:?attach=C:\\%23%25%22%3C%3E"},
      {u"C:\\\u00e9", u"mailto:?attach=C:\\%C3%A9"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeMailtoWithAttachment(WString(c.path)), c.url);
}

TEST_F(FileAction, AFailedActionIsShownAndIsTheJobsResult) {
  // Printing goes through the bridge's verb, so the failure is set there. The fetch before it
  // succeeds, and the error comes from the action alone.
  m_pCopyBridge->m_hrVerb = E_FAIL;
  Act(CBtnCommandStateMgr::eFilePrint, u"report.txt");
  EXPECT_EQ(m_pMgr->GetJobResult(), static_cast<DWORD>(E_FAIL));
  EXPECT_EQ(m_bridge.Boxes(), (std::vector<WString>{u"Phone\\report.txt\nerror 80004005"}));
}

TEST_F(FileAction, NoCopyFolderOrAFolderStartsNothing) {
  // The root is a folder, and a folder is refused even though a copy folder is available.
  EXPECT_FALSE(m_pMgr->ExecuteFileActionCmd(Root(), Root()));
  m_pCopyBridge.reset();  // the recording bridge has no copy folder
  EXPECT_FALSE(m_pMgr->ExecuteFileActionCmd(Root(), Item(u"report.txt")));
  // Both refusals came before anything was queued.
  EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
  EXPECT_TRUE(zel::shell::RecordedShellActions().empty());
}

}  // namespace
