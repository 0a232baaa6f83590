// The fetch's conflict prompts: a local file or folder of the remote item's name is replaced,
// kept or ends the job as the user answers; a prompt that cannot be shown keeps the local file
// and fails the job; a merge that keeps existing files fetches only the missing ones.
#include <gtest/gtest.h>

#include <memory>

#include "ftp/file_get.h"
#include "ftp/folder_replace_dlg.h"
#include "ftp/replace_prompt.h"
#include "platform/ui/scripted_presenter.h"
#include "tests/ftp/file_get_support.h"

namespace {
using sim::FtpOp;
using zel::ui::DialogAnswer;

// Stands in for a dialog that cannot be shown: it returns the error without writing to the output
// pointers, so the caller gets no button to act on.
HRESULT FailingDialog(const TASKDIALOGCONFIG*, int*, int*, BOOL*) { return E_FAIL; }

class FileGetPrompt : public zel::ftp_test::FileJobWorld {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Dir().Path() / "Photos");
    Dir().Write("a.txt", "remote a");
    Dir().Write("b.txt", "remote b");
    Dir().Write("Photos/p.txt", "remote p");
    Dir().Write("Photos/q.txt", "remote q");  // no local copy
    FileJobWorld::SetUp();
    std::filesystem::create_directories(Local("Downloads/Photos"));
    WriteLocal("Downloads/a.txt", "local a");
    WriteLocal("Downloads/b.txt", "local b");
    WriteLocal("Downloads/Photos/p.txt", "local p");
    ListTree(Root());
    // Listing the tree has left calls in the log. Reset clears them together with the device, so
    // the device has to be added again.
    sim::TheRemoteFileServer().Reset();  // the calls of the get job alone
    sim::TheRemoteFileServer().AddDevice(zel::ftp_test::kJobPhoneSim, Dir().Path());
  }
  void TearDown() override {
    // The dialog hook is global: if FailingDialog stayed installed, the prompts of later tests
    // would fail too.
    SetReplacePromptDialog(nullptr);
    FileJobWorld::TearDown();
  }
  // Opening the stream truncates the file, so a test can call this again to restore the local text
  // after a case has replaced it.
  void WriteLocal(const std::string& relative, const std::string& content) {
    std::ofstream(Local(relative), std::ios::binary) << content;
  }
  void Get(std::vector<std::u16string_view> names) {
    std::vector<CFolderItem*> items;
    for (auto name : names) items.push_back(Item(name));
    ASSERT_TRUE(m_pMgr->ExecuteGetFileFolderCmd(Root(), items, zel::ftp_test::kDownloads, false));
    Settle();
    ExpectCleanEnd();
  }
  // The conflict prompts shown (progress windows are no dialogs here).
  std::vector<zel::ui::ScriptedPresenter::Record> Prompts() { return m_presenter->Shown(); }

  std::shared_ptr<zel::ui::ScriptedPresenter> m_presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter m_scope{m_presenter};
};

TEST_F(FileGetPrompt, AFileConflictIsSettledByTheAnswer) {
  struct Case {
    const char* what;
    int button;
    bool fFailDialog;
    const char* localAfter;
    DWORD dwJobResult;
  };
  // Leaving the local file is a normal outcome with result 0. A cancel and a dialog that fails
  // also keep the file, but they end the job with an error.
  const Case cases[] = {
      {"replace", REPLACE_BUTTON_REPLACE, false, "remote a", 0},
      {"leave it", REPLACE_BUTTON_SKIP, false, "local a", 0},
      {"cancel", IDCANCEL, false, "local a", ERROR_CANCELLED},
      {"no dialog", 0, true, "local a", ORV_ERROR_GENERAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteLocal("Downloads/a.txt", "local a");
    sim::TheRemoteFileServer().Reset();
    sim::TheRemoteFileServer().AddDevice(zel::ftp_test::kJobPhoneSim, Dir().Path());
    SetReplacePromptDialog(c.fFailDialog ? &FailingDialog : nullptr);
    // An answer is queued only if the presenter will be asked. With the failing dialog it would
    // never be used up.
    if (!c.fFailDialog) m_presenter->AnswerButton(c.button);
    Get({u"a.txt"});
    EXPECT_EQ(ReadHost(Local("Downloads/a.txt")), c.localAfter);
    // The question comes before the transfer: only the replacing case asks the device for the
    // file, the other three send no get at all.
    EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Get).size(), std::string(c.localAfter) == "remote a" ? 1u : 0u);
    EXPECT_EQ(m_pMgr->GetJobResult(), c.dwJobResult);
  }
}

TEST_F(FileGetPrompt, TheFetchPromptOffersTheLocalFileToReplaceAndNoKeepBoth) {
  m_presenter->AnswerButton(REPLACE_BUTTON_SKIP);
  Get({u"a.txt"});
  const auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 1u);
  const zel::ui::DialogModel& model = prompts[0].model;
  ASSERT_TRUE(model.HasButton(REPLACE_BUTTON_REPLACE));
  ASSERT_TRUE(model.HasButton(REPLACE_BUTTON_SKIP));
  EXPECT_FALSE(model.HasButton(REPLACE_BUTTON_KEEP_BOTH));
  // Gives an empty string for a button that is not there, so the searches below would then fail.
  auto textOf = [&](int id) {
    for (const auto& button : model.buttons)
      if (button.id == id) return button.text;
    return std::u16string();
  };
  // The replace button names the local file that would be lost, and the skip button names the file
  // on the device.
  EXPECT_NE(textOf(REPLACE_BUTTON_REPLACE).find(u"C:\\Downloads\\a.txt"), std::u16string::npos);
  EXPECT_NE(textOf(REPLACE_BUTTON_SKIP).find(u"Phone\\a.txt"), std::u16string::npos);
  EXPECT_TRUE(model.verificationText.empty());  // one file in the job
}

TEST_F(FileGetPrompt, AnAnswerForAllSettlesTheLaterConflictsWithoutAsking) {
  struct Case {
    int button;
    // The start of the expected text; the file's letter is appended, so "remote " becomes "remote
    // a" and "remote b".
    const char* localAfter;
  };
  for (const Case& c : {Case{REPLACE_BUTTON_REPLACE, "remote "}, Case{REPLACE_BUTTON_SKIP, "local "}}) {
    SCOPED_TRACE(c.button);
    WriteLocal("Downloads/a.txt", "local a");
    WriteLocal("Downloads/b.txt", "local b");
    DialogAnswer answer;
    answer.button = c.button;
    // Ticks the box that applies the answer to all further conflicts. The dialog offers it because
    // this job has two files.
    answer.verification = true;
    m_presenter->Answer(answer);
    const size_t nBefore = Prompts().size();
    Get({u"a.txt", u"b.txt"});
    // Two conflicts, one question. The second round expects a prompt of its own, so the answer for
    // all holds for one job and is not carried into the next.
    EXPECT_EQ(Prompts().size(), nBefore + 1);
    EXPECT_FALSE(Prompts().back().model.verificationText.empty());
    EXPECT_EQ(ReadHost(Local("Downloads/a.txt")), std::string(c.localAfter) + "a");
    EXPECT_EQ(ReadHost(Local("Downloads/b.txt")), std::string(c.localAfter) + "b");
  }
}

TEST_F(FileGetPrompt, AFolderConflictMergesSkipsOrCancels) {
  struct Case {
    int button;
    const char* localAfter;
    bool fMissingFetched;
    DWORD dwJobResult;
  };
  // Merging and replacing all both fetch the missing q.txt and differ only in what happens to
  // p.txt. Skipping and cancelling leave the folder as it was and differ only in the job result.
  const Case cases[] = {
      {IDOK, "local p", true, 0},  // merge, keeping the existing file
      {IDC_FOLDER_REPLACE_ALL, "remote p", true, 0},
      {IDC_FOLDER_REPLACE_SKIP, "local p", false, 0},
      {IDCANCEL, "local p", false, ERROR_CANCELLED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    WriteLocal("Downloads/Photos/p.txt", "local p");
    // An earlier case may have fetched q.txt; removing it makes its presence afterwards the work
    // of this case.
    std::filesystem::remove(Local("Downloads/Photos/q.txt"));
    m_presenter->AnswerButton(c.button);
    const size_t nBefore = Prompts().size();
    Get({u"Photos"});
    // One question for the folder; its existing file is then settled without another.
    EXPECT_EQ(Prompts().size(), nBefore + 1);
    // The template shows that the folder's own dialog was used and not the prompt for a single
    // file.
    EXPECT_EQ(Prompts().back().model.templateId, IDD_FOLDER_REPLACE);
    EXPECT_EQ(ReadHost(Local("Downloads/Photos/p.txt")), c.localAfter);
    EXPECT_EQ(std::filesystem::exists(Local("Downloads/Photos/q.txt")), c.fMissingFetched);
    EXPECT_EQ(m_pMgr->GetJobResult(), c.dwJobResult);
  }
}

// A folder inside the merged one: its own conflict is asked, and keeping there too leaves every
// existing local file as it was.
class FileGetNestedMerge : public FileGetPrompt {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Dir().Path() / "Photos/Old");
    Dir().Write("Photos/Old/o.txt", "remote o");
    Dir().Write("Photos/Old/n.txt", "remote n");  // no local copy
    std::filesystem::create_directories(Local("Downloads/Photos/Old"));
    WriteLocal("Downloads/Photos/Old/o.txt", "local o");
    // Comes last because the base setup lists the device tree; folders added after it would be
    // unknown to the job.
    FileGetPrompt::SetUp();
  }
};

TEST_F(FileGetNestedMerge, KeepingExistingFilesFetchesOnlyTheMissingOnesAtEveryDepth) {
  // Two answers are scripted, one for Photos and one for the Old folder inside it. The choice made
  // for the outer folder does not settle the inner one.
  m_presenter->AnswerButton(IDOK);
  m_presenter->AnswerButton(IDOK);
  Get({u"Photos"});
  const auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 2u);
  for (const auto& prompt : prompts) EXPECT_EQ(prompt.model.templateId, IDD_FOLDER_REPLACE);
  EXPECT_EQ(ReadHost(Local("Downloads/Photos/p.txt")), "local p");
  EXPECT_EQ(ReadHost(Local("Downloads/Photos/q.txt")), "remote q");
  EXPECT_EQ(ReadHost(Local("Downloads/Photos/Old/o.txt")), "local o");
  EXPECT_EQ(ReadHost(Local("Downloads/Photos/Old/n.txt")), "remote n");
  // Just q.txt and n.txt are transferred. The files kept locally, p.txt and o.txt, are not even
  // requested.
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Get).size(), 2u);
  EXPECT_EQ(m_pMgr->GetJobResult(), 0u);
}

}  // namespace

namespace {

// A user who aborts the job from the progress window while the prompt is up: the abort runs
// inside the prompt's message loop, deleting the command that asked.
class AbortingPresenter final : public zel::ui::Presenter {
 public:
  // Keeps a reference to the fixture's pointer and not a copy of its value, because the presenter
  // is built with the fixture's members, before SetUp runs. The pointer is first read when a
  // prompt appears.
  explicit AbortingPresenter(CBtnCommandStateMgr*& pMgr) : m_pMgr(pMgr) {}
  DialogAnswer Show(const zel::ui::DialogModel&) override {
    ++prompts;
    // Aborts while the fetch command is still waiting for this call to return. By the time the
    // answer reaches it, that command has been deleted, so the code after the prompt must not use
    // its members.
    m_pMgr->ExecuteAbortFTPCmd();
    DialogAnswer answer;
    // The answer says replace on purpose: if the job still acted on it after the abort, the local
    // file would be overwritten and a get would show up in the log.
    answer.button = REPLACE_BUTTON_REPLACE;
    return answer;
  }
  bool UpdateProgress(const zel::ui::ProgressState&) override { return false; }
  zel::ui::FileDialogAnswer ShowFileDialog(const zel::ui::FileDialogModel&) override { return {}; }

  int prompts = 0;

 private:
  CBtnCommandStateMgr*& m_pMgr;
};

// Has one conflict of each kind, the file a.txt and the folder Photos. p.txt has no local copy, so
// its appearance would show that the folder was fetched after the abort.
class FileGetPromptAbort : public zel::ftp_test::FileJobWorld {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Dir().Path() / "Photos");
    Dir().Write("a.txt", "remote a");
    Dir().Write("Photos/p.txt", "remote p");
    FileJobWorld::SetUp();
    std::filesystem::create_directories(Local("Downloads/Photos"));
    std::ofstream(Local("Downloads/a.txt"), std::ios::binary) << "local a";
    ListTree(Root());
  }

  std::shared_ptr<AbortingPresenter> m_presenter = std::make_shared<AbortingPresenter>(m_pMgr);
  zel::ui::ScopedPresenter m_scope{m_presenter};
};

TEST_F(FileGetPromptAbort, AnAbortDuringAPromptEndsTheJobAndTouchesNoDeletedCommand) {
  // The two names take different ways to the user: the file prompt and the folder dialog. Both
  // have to survive an abort.
  for (std::u16string_view name : {u"a.txt", u"Photos"}) {
    // Narrowing character by character is enough here, as both names are plain ASCII.
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    const int nPrompts = m_presenter->prompts;
    ASSERT_TRUE(m_pMgr->ExecuteGetFileFolderCmd(Root(), {Item(name)}, zel::ftp_test::kDownloads, false));
    Settle();
    ExpectCleanEnd();
    // One more prompt per job: the abort leaves no second question behind, and the next job starts
    // normally and asks again.
    EXPECT_EQ(m_presenter->prompts, nPrompts + 1);
    EXPECT_EQ(m_pMgr->GetJobResult(), ERROR_CANCELLED);
  }
  EXPECT_EQ(ReadHost(Local("Downloads/a.txt")), "local a");
  EXPECT_FALSE(std::filesystem::exists(Local("Downloads/Photos/p.txt")));
  // The log was not reset after the listing, which sends no gets, so this covers both jobs.
  EXPECT_TRUE(sim::TheRemoteFileServer().Calls(FtpOp::Get).empty());
}

}  // namespace
