// The put job against the simulated file-transfer server: files and folders sent into the
// phone's folder, the replace, skip, keep-both and cancel choices (and a prompt that fails)
// for files and folders that are there already, moves, and failures half way.
#include <gtest/gtest.h>

#include <functional>

#include "ftp/command_state_mgr.h"
#include "ftp/folder_item.h"
#include "platform/base/win_error.h"
#include "tests/ftp/file_put_support.h"

namespace {
using sim::FtpOp;
using Files = std::map<std::string, std::string>;
using zel::ftp_test::Click;
using zel::ui::DialogAnswer;

class FilePut : public zel::ftp_test::PutJobWorld {
 protected:
  // Gives the remote paths in the order the server received the puts, which lets a test check the
  // sending order and not just the final content.
  std::vector<std::string> PutPaths() {
    std::vector<std::string> paths;
    for (const auto& call : sim::TheRemoteFileServer().Calls(FtpOp::Put)) paths.push_back(call.path);
    return paths;
  }
};

TEST_F(FilePut, AFileIsSentAndRecordedInTheTree) {
  const WString path = SendFile("notes.txt", "hello");
  ASSERT_TRUE(Put({path}));
  ExpectCleanEnd();
  EXPECT_EQ(RemoteFiles(), (Files{{"notes.txt", "hello"}}));
  // The listing before the put brings the tree up to date for the conflict check, so a test may
  // change the device's directory directly and still get correct prompts. A second listing follows
  // the put.
  EXPECT_EQ(Ops(), (std::vector<FtpOp>{FtpOp::Open, FtpOp::FolderListing, FtpOp::Put, FtpOp::FolderListing,
                                       FtpOp::Close}));
  EXPECT_EQ(m_pMgr->GetJobResult(), 0u);
  EXPECT_EQ(m_pMgr->GetFileCount(), 1u);
  // As with a get, the number has moved past the last file, so one sent file leaves 2. Bytes done
  // and job total are both the 5 bytes of "hello".
  EXPECT_EQ(m_pMgr->GetCurrentFileNumber(), 2u);
  EXPECT_EQ(m_pMgr->GetJobBytesDone(), 5u);
  EXPECT_EQ(m_pMgr->GetJobTotal(), 5u);
  CFolderItem* pItem = Item(u"notes.txt");
  ASSERT_NE(pItem, nullptr);
  EXPECT_FALSE(pItem->IsFolder());
  EXPECT_EQ(pItem->GetSize(), 5u);
  EXPECT_EQ(m_bridge.refreshes.load(), 1);
  EXPECT_TRUE(m_bridge.Boxes().empty());
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(LocalSendFiles(), (Files{{"notes.txt", "hello"}}));  // a copy, not a move
}

TEST_F(FilePut, FilesGoBeforeFoldersWhateverTheOrderOfTheList) {
  const WString f1 = SendFile("f1.txt", "1");
  SendFile("D/inner.txt", "in");
  const WString f2 = SendFile("f2.txt", "2");
  const WString f3 = SendFile("f3.txt", "3");
  // The folder stands second in the list but its file is sent last, while the files keep their own
  // order. The count of 4 is made up of f1, f2, f3 and inner.txt; the folder D itself is not
  // counted.
  ASSERT_TRUE(Put({f1, SendPath("D"), f2, f3}));
  ExpectCleanEnd();
  EXPECT_EQ(PutPaths(), (std::vector<std::string>{"/f1.txt", "/f2.txt", "/f3.txt", "/D/inner.txt"}));
  EXPECT_EQ(RemoteFiles(), (Files{{"f1.txt", "1"}, {"f2.txt", "2"}, {"f3.txt", "3"}, {"D/inner.txt", "in"}}));
  EXPECT_EQ(m_pMgr->GetFileCount(), 4u);
  EXPECT_EQ(m_pMgr->GetJobResult(), 0u);
  ASSERT_NE(Item(u"D"), nullptr);
  EXPECT_TRUE(Item(u"D")->IsFolder());
}

TEST_F(FilePut, AnEmptyFolderIsCreatedAndTheConnectionGoesBackUp) {
  std::filesystem::create_directories(Local("Send/Empty"));
  ASSERT_TRUE(Put({SendPath("Empty")}, true));
  ExpectCleanEnd();
  EXPECT_TRUE(std::filesystem::is_directory(Dir().Path() / "Empty"));
  const std::vector<FtpOp> ops = Ops();
  // The search for Parent starts at the CreateFolder call, so a step up made earlier in the job
  // would not satisfy the check. Without that step, whatever came next would be sent into the new
  // folder instead of the target.
  const auto create = std::find(ops.begin(), ops.end(), FtpOp::CreateFolder);
  ASSERT_NE(create, ops.end());
  EXPECT_NE(std::find(create, ops.end(), FtpOp::Parent), ops.end());  // back up to the target
  EXPECT_FALSE(std::filesystem::exists(Local("Send/Empty")));  // moved
  EXPECT_EQ(m_pMgr->GetJobResult(), 0u);
}

TEST_F(FilePut, AMovedFolderIsDeletedOnlyOnceEverythingInItWasSent) {
  SendFile("D/a.txt", "a");
  SendFile("D/sub/b.txt", "b");
  ASSERT_TRUE(Put({SendPath("D")}, true));
  ExpectCleanEnd();
  EXPECT_EQ(RemoteFiles(), (Files{{"D/a.txt", "a"}, {"D/sub/b.txt", "b"}}));
  EXPECT_FALSE(std::filesystem::exists(Local("Send/D")));
}

TEST_F(FilePut, AMovedFolderWhoseFileFailedKeepsThatFile) {
  SendFile("D/a.txt", "a");
  SendFile("D/b.txt", "b");
  // The device accepts the request for b.txt and then answers with a failure. A move may delete a
  // local file only after a successful answer, so b.txt has to survive, and neither the device nor
  // the tree may show it.
  sim::TheRemoteFileServer().InjectFault("/D/b.txt", FtpOp::Put, {.answerResult = sim::kFtpForbidden});
  ASSERT_TRUE(Put({SendPath("D")}, true));
  ExpectCleanEnd();
  EXPECT_EQ(m_pMgr->GetJobResult(), sim::kFtpForbidden);
  EXPECT_TRUE(std::filesystem::exists(Local("Send/D/b.txt")));
  EXPECT_EQ(RemoteFiles().count("D/b.txt"), 0u);
  CFolderItem* pFolder = Item(u"D");
  ASSERT_NE(pFolder, nullptr);
  EXPECT_EQ(pFolder->FindChildByName(u"b.txt"), nullptr);
}

// ---- The replace choices for a file that exists on the device ----------------------------

struct FileChoice {
  // Becomes part of the generated test's name, so it may hold only letters and digits and must
  // differ from the other rows.
  const char* name;
  std::vector<DialogAnswer> answers;  // empty: the prompt fails
  Files remote;                       // the phone's files afterwards
  bool fSent;                         // the local file went to the device (a move deletes it)
  DWORD dwResult;
};

// Each row of choices runs once as a copy and once as a move. The suite has a fixture class of its
// own because plain and parameterized tests cannot share one suite.
class FilePutFileChoice : public FilePut, public ::testing::WithParamInterface<std::tuple<FileChoice, bool>> {};

TEST_P(FilePutFileChoice, LeavesTheDeviceAndTheLocalFileAsChosen) {
  const auto& [choice, fMove] = GetParam();
  Dir().Write("a.txt", "old");
  const WString path = SendFile("a.txt", "new");
  for (const DialogAnswer& answer : choice.answers) m_presenter->Answer(answer);
  // The failing prompt is held in an optional so that it is installed only for the row without
  // answers, yet stays in force until the test ends. Its destructor puts the previous prompt
  // function back, including when an assertion leaves the test early.
  std::optional<zel::ftp_test::ScopedFailingPrompt> failing;
  if (choice.answers.empty()) failing.emplace();
  ASSERT_TRUE(Put({path}, fMove));
  ExpectCleanEnd();
  EXPECT_EQ(RemoteFiles(), choice.remote);
  // The local file disappears only when the job is a move and the file was really sent. KeepBoth
  // as a move sends it under the name a(1).txt and deletes it; Skip as a move sends nothing, so it
  // stays.
  const bool fLocalKept = !(fMove && choice.fSent);
  EXPECT_EQ(LocalSendFiles(), (fLocalKept ? Files{{"a.txt", "new"}} : Files{}));
  EXPECT_EQ(m_pMgr->GetJobResult(), choice.dwResult);
  EXPECT_EQ(TemporaryCopies(), 0u);  // a keep-both copy goes with its put
  // No answer left over proves that the prompt was really shown and used the scripted answer.
  EXPECT_EQ(m_presenter->PendingAnswers(), 0u);
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Put).size(), choice.fSent ? 1u : 0u);
  // The tree holds what the device holds.
  for (const auto& [name, content] : choice.remote) {
    CFolderItem* pItem = Item(WString(name.begin(), name.end()));
    ASSERT_NE(pItem, nullptr) << name;
    EXPECT_EQ(pItem->GetSize(), content.size()) << name;
  }
}

// Skipping counts as success, so the job's result is 0 although nothing was sent. Cancel and a
// prompt that cannot be shown both leave the device as it was but differ in their code,
// ERROR_CANCELLED against ORV_ERROR_GENERAL, so a failed prompt must not be passed off as the
// user's choice.
const FileChoice kFileChoices[] = {
    {"Replace", {Click(REPLACE_BUTTON_REPLACE)}, {{"a.txt", "new"}}, true, 0},
    {"Skip", {Click(REPLACE_BUTTON_SKIP)}, {{"a.txt", "old"}}, false, 0},
    {"KeepBoth", {Click(REPLACE_BUTTON_KEEP_BOTH)}, {{"a.txt", "old"}, {"a(1).txt", "new"}}, true, 0},
    {"Cancel", {Click(IDCANCEL)}, {{"a.txt", "old"}}, false, ERROR_CANCELLED},
    {"PromptFails", {}, {{"a.txt", "old"}}, false, ORV_ERROR_GENERAL},
};

INSTANTIATE_TEST_SUITE_P(Choices, FilePutFileChoice,
                         ::testing::Combine(::testing::ValuesIn(kFileChoices), ::testing::Bool()),
                         [](const auto& info) {
                           // Adds the second parameter to the row's name, giving for example
                           // SkipMove and SkipCopy; five rows with two modes make ten tests, whose
                           // names must be unique.
                           return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Move" : "Copy");
                         });

// ---- The choices for a folder that exists on the device -----------------------------------

struct FolderChoice {
  const char* name;
  // The id of the button the scripted user clicks in the folder prompt. IDOK stands for merging
  // while keeping the files that are already on the device.
  int nButton;
  Files remote;
  Files localAfterMove;  // what a move leaves of C:\Send
  DWORD dwResult;
};

class FilePutFolderChoice : public FilePut, public ::testing::WithParamInterface<std::tuple<FolderChoice, bool>> {};

TEST_P(FilePutFolderChoice, LeavesTheDeviceAndTheLocalFolderAsChosen) {
  const auto& [choice, fMove] = GetParam();
  // The device has x.txt but not y.txt, so one local file meets a conflict and the other is new.
  // That is what tells the two ways of merging apart from skipping the whole folder.
  std::filesystem::create_directories(Dir().Path() / "Docs");
  Dir().Write("Docs/x.txt", "oldx");
  SendFile("Docs/x.txt", "newx");
  SendFile("Docs/y.txt", "newy");
  m_presenter->AnswerButton(choice.nButton);
  ASSERT_TRUE(Put({SendPath("Docs")}, fMove));
  ExpectCleanEnd();
  EXPECT_EQ(RemoteFiles(), choice.remote);
  const Files untouched{{"Docs/x.txt", "newx"}, {"Docs/y.txt", "newy"}};
  // A copy must leave C:\Send as it was whatever the answer, so the row's expectation for the
  // local side applies to moves only.
  EXPECT_EQ(LocalSendFiles(), fMove ? choice.localAfterMove : untouched);
  EXPECT_EQ(m_pMgr->GetJobResult(), choice.dwResult);
  // The folder prompt is a template dialog and the file prompt a task dialog, so filtering by kind
  // tells how often each was shown.
  const auto folderPrompts = Prompts(zel::ui::DialogKind::Template);
  ASSERT_EQ(folderPrompts.size(), 1u);
  EXPECT_EQ(folderPrompts[0].templateId, IDD_FOLDER_REPLACE);
  ASSERT_EQ(folderPrompts[0].controls.size(), 1u);
  EXPECT_EQ(folderPrompts[0].controls[0].id, IDC_FOLDER_REPLACE_TEXT);
  EXPECT_EQ(folderPrompts[0].controls[0].text, u"This folder already exists: Docs");
  EXPECT_TRUE(Prompts().empty());  // no file prompt: the folder's answer holds for its files
}

// In a merge that keeps existing files, x.txt is passed over and y.txt is sent, so a move deletes
// y.txt and leaves x.txt behind. With replace-all both are sent and no file remains locally.
// Skipping the folder and cancelling give the same files on both sides and differ only in the
// job's result.
const FolderChoice kFolderChoices[] = {
    {"MergeKeepingExisting", IDOK, {{"Docs/x.txt", "oldx"}, {"Docs/y.txt", "newy"}}, {{"Docs/x.txt", "newx"}}, 0},
    {"MergeReplacingExisting", IDC_FOLDER_REPLACE_ALL, {{"Docs/x.txt", "newx"}, {"Docs/y.txt", "newy"}}, {}, 0},
    {"SkipFolder", IDC_FOLDER_REPLACE_SKIP, {{"Docs/x.txt", "oldx"}},
     {{"Docs/x.txt", "newx"}, {"Docs/y.txt", "newy"}}, 0},
    {"Cancel", IDCANCEL, {{"Docs/x.txt", "oldx"}}, {{"Docs/x.txt", "newx"}, {"Docs/y.txt", "newy"}},
     ERROR_CANCELLED},
};

INSTANTIATE_TEST_SUITE_P(Choices, FilePutFolderChoice,
                         ::testing::Combine(::testing::ValuesIn(kFolderChoices), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Move" : "Copy");
                         });

// ---- Answers that hold for the next conflicts ----------------------------------------------

TEST_F(FilePut, AnAnswerForTheNextConflictsIsGivenOnce) {
  struct Case {
    int nButton;
    Files remote;
  };
  const Case cases[] = {
      {REPLACE_BUTTON_KEEP_BOTH, {{"a.txt", "old"}, {"b.txt", "old"}, {"a(1).txt", "new"}, {"b(1).txt", "new"}}},
      {REPLACE_BUTTON_SKIP, {{"a.txt", "old"}, {"b.txt", "old"}}},
      {REPLACE_BUTTON_REPLACE, {{"a.txt", "new"}, {"b.txt", "new"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nButton);
    // Empties the device between rounds; otherwise the a(1).txt of the keep-both round would still
    // be there in the next one and spoil the comparison of the whole directory.
    for (const auto& entry : std::filesystem::directory_iterator(Dir().Path())) std::filesystem::remove_all(entry);
    Dir().Write("a.txt", "old");
    Dir().Write("b.txt", "old");
    const WString a = SendFile("a.txt", "new"), b = SendFile("b.txt", "new");
    // The presenter keeps the prompts of earlier rounds, so only the increase counts. A single
    // answer is queued for two conflicts: b.txt has to be settled by the answer given for a.txt,
    // and with keep-both it still gets a free name of its own, b(1).txt.
    const size_t nBefore = Prompts().size();
    m_presenter->Answer(Click(c.nButton, true));
    ASSERT_TRUE(Put({a, b}));
    ExpectCleanEnd();
    EXPECT_EQ(Prompts().size(), nBefore + 1);
    EXPECT_EQ(Prompts().back().verificationText, u"&Do this for next conflicts");
    EXPECT_EQ(RemoteFiles(), c.remote);
  }
}

TEST_F(FilePut, TheKeepBothNameIsTheFirstFreeOneAndNeverAnExistingName) {
  Dir().Write("a.txt", "old");
  Dir().Write("a(1).txt", "one");
  const WString path = SendFile("a.txt", "new");
  // The first round only reads the offer and cancels, leaving the device unchanged: with a.txt and
  // a(1).txt taken, the first free number is 2.
  m_presenter->AnswerButton(IDCANCEL);
  ASSERT_TRUE(Put({path}));
  const auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 1u);
  const auto& buttons = prompts[0].buttons;
  ASSERT_EQ(buttons.size(), 4u);  // replace, skip, keep both, Cancel
  EXPECT_EQ(buttons[2].id, REPLACE_BUTTON_KEEP_BOTH);
  EXPECT_EQ(buttons[2].text, u"Copy, but keep both files\nThe file you are copying will be renamed \"a(2).txt\"");
  EXPECT_TRUE(prompts[0].verificationText.empty());  // one file: no check box

  // Takes up the remaining numbers. With no free name left the keep-both button is missing
  // altogether, so the scripted click on it counts as closing the dialog and the job ends as
  // cancelled, with the existing files intact.
  for (int n = 2; n <= static_cast<int>(FTP_PUT_MAX_DUPLICATE); ++n) Dir().Write("a(" + std::to_string(n) + ").txt", "n");
  m_presenter->AnswerButton(REPLACE_BUTTON_KEEP_BOTH);  // not offered: answers as closing the dialog
  ASSERT_TRUE(Put({path}));
  ExpectCleanEnd();
  ASSERT_EQ(Prompts().size(), 2u);
  EXPECT_FALSE(Prompts()[1].HasButton(REPLACE_BUTTON_KEEP_BOTH));
  EXPECT_EQ(ReadHost(Dir().Path() / "a(999).txt"), "n");
  EXPECT_EQ(ReadHost(Dir().Path() / "a.txt"), "old");
  EXPECT_EQ(m_pMgr->GetJobResult(), ERROR_CANCELLED);
}

TEST_F(FilePut, AKeepBothCopyNeverGoesThroughAFolderOthersCouldReach) {
  // "zelcopy" planted as a link to a folder of someone else's choosing.
  const std::filesystem::path temp = Local("Users/user/AppData/Local/Temp");
  const std::filesystem::path planted = Local("planted");
  std::filesystem::create_directories(planted);
  std::filesystem::create_directories(temp);
  // With the usual folder name already taken by a link, the job must neither follow the link nor
  // fail; it moves on to the name zelcopy1. The empty link target and the finished upload check
  // both halves of this.
  std::filesystem::create_directory_symlink(planted, temp / "zelcopy");
  Dir().Write("a.txt", "old");
  const WString path = SendFile("a.txt", "new");
  m_presenter->AnswerButton(REPLACE_BUTTON_KEEP_BOTH);
  ASSERT_TRUE(Put({path}));
  ExpectCleanEnd();
  EXPECT_EQ(RemoteFiles(), (Files{{"a.txt", "old"}, {"a(1).txt", "new"}}));
  EXPECT_TRUE(std::filesystem::is_empty(planted));
  EXPECT_TRUE(std::filesystem::is_directory(temp / "zelcopy1"));  // the copy went there, and is gone
  EXPECT_TRUE(std::filesystem::is_empty(temp / "zelcopy1"));
  // Masking with perms::all leaves just the read, write and execute bits, which must come to 0700:
  // full access for the owner and none for anybody else.
  EXPECT_EQ(std::filesystem::status(temp / "zelcopy1").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(FilePut, ThePromptShowsBothFilesWithSizeAndDate) {
  Dir().Write("a.txt", "old");
  // The two contents differ in length so that the sizes tell the files apart: 3 bytes on the
  // device, shown on the first button, and 5 bytes locally, shown on the second.
  const WString path = SendFile("a.txt", "newer");
  m_presenter->AnswerButton(REPLACE_BUTTON_SKIP);
  ASSERT_TRUE(Put({path}, true));
  const auto prompts = Prompts();
  ASSERT_EQ(prompts.size(), 1u);
  const zel::ui::DialogModel& prompt = prompts[0];
  EXPECT_EQ(prompt.caption, u"Move File");
  EXPECT_EQ(prompt.instruction, u"There is already a file with the same name in this location.");
  EXPECT_EQ(prompt.text, u"Click the file you want to keep");
  EXPECT_TRUE(prompt.commandLinks);
  ASSERT_GE(prompt.buttons.size(), 2u);
  const WString& replace = prompt.buttons[0].text;
  // A search with rfind limited to position 0 works as a test for the beginning of the text. The
  // date that follows depends on the file's time stamp, so only its label is looked for.
  EXPECT_EQ(replace.rfind(u"Move and Replace\nReplace the file in the destination folder with the file you are "
                          u"moving:\n\n Phone\\a.txt\n Size: 3",
                          0),
            0u);
  EXPECT_NE(replace.find(u"\n Data modified: "), WString::npos);
  const WString& skip = prompt.buttons[1].text;
  EXPECT_EQ(skip.rfind(u"Don't move\nNo files will be changed. Leave this file in the destination folder:\n\n "
                       u"C:\\Send\\a.txt\n Size: 5",
                       0),
            0u);
  EXPECT_NE(skip.find(u"\n Data modified: "), WString::npos);
}

TEST_F(FilePut, LongPathsAreCutOnTheButtons) {
  // A text of up to 75 characters is shown whole, a longer one is cut to 71 with three dots behind
  // it. The 100 and the 80 characters are therefore cut and the 75 are not. The space or quote
  // searched for in front of the text makes sure that it is exactly 71. A file that does not exist
  // gets no size line.
  ReplacePromptRequest request;
  request.destination = DescribeLocalFile(WString(100, u'r'));  // a file that is not there
  request.source = DescribeLocalFile(WString(75, u's'));
  request.newName = WString(80, u'n');
  m_presenter->AnswerButton(REPLACE_BUTTON_KEEP_BOTH);
  EXPECT_EQ(ShowReplacePrompt(request), REPLACE_PROMPT_KEEP_BOTH);
  const auto prompt = Prompts().at(0);
  EXPECT_NE(prompt.buttons[0].text.find(u" " + WString(71, u'r') + u"..."), WString::npos);
  EXPECT_EQ(prompt.buttons[0].text.find(u"Size"), WString::npos);
  EXPECT_NE(prompt.buttons[1].text.find(u" " + WString(75, u's')), WString::npos);
  EXPECT_EQ(prompt.buttons[1].text.find(u"..."), WString::npos);
  EXPECT_NE(prompt.buttons[2].text.find(u"\"" + WString(71, u'n') + u"...\""), WString::npos);
}

TEST_F(FilePut, ThePromptAnswersAsItsButtonAndCheckBox) {
  struct Case {
    DialogAnswer answer;
    DWORD dwResult;
  };
  // The check box adds the for-all flag to replace, skip and keep-both. It is dropped for cancel,
  // which ends the job and leaves no later conflict to answer.
  const Case cases[] = {
      {Click(REPLACE_BUTTON_REPLACE), REPLACE_PROMPT_REPLACE},
      {Click(REPLACE_BUTTON_REPLACE, true), REPLACE_PROMPT_REPLACE | REPLACE_PROMPT_FOR_ALL},
      {Click(REPLACE_BUTTON_SKIP, true), REPLACE_PROMPT_SKIP | REPLACE_PROMPT_FOR_ALL},
      {Click(REPLACE_BUTTON_KEEP_BOTH, true), REPLACE_PROMPT_KEEP_BOTH | REPLACE_PROMPT_FOR_ALL},
      {Click(IDCANCEL, true), REPLACE_PROMPT_CANCEL},
  };
  ReplacePromptRequest request;
  // Keep-both is offered only with a new name, and the check box needs more than one file, so both
  // fields are set for the answers below to be possible.
  request.newName = u"a(1).txt";
  request.dwFileCount = 2;
  for (const Case& c : cases) {
    m_presenter->Answer(c.answer);
    EXPECT_EQ(ShowReplacePrompt(request), c.dwResult) << c.answer.button;
  }
  // Installed only after the loop, because from here on the dialog function fails and no scripted
  // answer would be used.
  zel::ftp_test::ScopedFailingPrompt failing;
  EXPECT_EQ(ShowReplacePrompt(request), REPLACE_PROMPT_FAILED);
}

// ---- Failures half way ---------------------------------------------------------------------

TEST_F(FilePut, StackDownHalfWayReportsTheFailureAndKeepsWhatWasSent) {
  const WString a = SendFile("a.txt", "A"), b = SendFile("b.txt", "B"), c = SendFile("c.txt", "C");
  // The failure hits the second of three files: a.txt is already sent, recorded and deleted
  // locally, b.txt is under way and c.txt has not been started. The checks below want just the
  // first of these treated as moved.
  sim::TheRemoteFileServer().InjectFault("/b.txt", FtpOp::Put, {.stackDown = true});
  ASSERT_TRUE(Put({a, b, c}, true));
  EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
  EXPECT_TRUE(m_pMgr->IsFtpIdle());
  EXPECT_EQ(m_pFolderMgr->GetFtpConnection(), 0u);
  EXPECT_EQ(m_pMgr->GetJobResult(), ORV_ERROR_NOT_CONNECTED);
  EXPECT_GE(m_bridge.refreshes.load(), 1);
  EXPECT_EQ(RemoteFiles(), (Files{{"a.txt", "A"}}));
  EXPECT_NE(Item(u"a.txt"), nullptr);
  EXPECT_EQ(Item(u"b.txt"), nullptr);
  // Only the file the device took was moved.
  EXPECT_EQ(LocalSendFiles(), (Files{{"b.txt", "B"}, {"c.txt", "C"}}));
}

TEST_F(FilePut, ASendOverADevicesFileReplacesItOnlyOnceWhole) {
  struct Case {
    const char* what;
    sim::FtpFault fault;
    bool fAbort;  // the user aborts while the send hangs halfway
    std::string remoteAfter;
    DWORD dwJobResult;
  };
  const Case cases[] = {
      {"whole", {}, false, "new content", 0},
      {"the link breaks halfway", {.breakHalfway = true}, false, "original!", sim::kStackNoLink},
      {"aborted halfway", {.noAnswer = true, .breakHalfway = true}, true, "original!", ERROR_CANCELLED},
  };
  const WString path = SendFile("a.txt", "new content");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dir().Write("a.txt", "original!");
    sim::TheRemoteFileServer().ClearFaults();
    sim::TheRemoteFileServer().InjectFault("/a.txt", FtpOp::Put, c.fault);
    m_presenter->AnswerButton(REPLACE_BUTTON_REPLACE);
    ASSERT_TRUE(Put({path}));
    if (c.fAbort) {
      EXPECT_TRUE(m_pMgr->ExecuteAbortFTPCmd());
      Settle();
    }
    ExpectCleanEnd();
    EXPECT_EQ(RemoteFiles(), (Files{{"a.txt", c.remoteAfter}}));  // and no part file on the device
    EXPECT_EQ(m_pMgr->GetJobResult(), c.dwJobResult);
  }
}

TEST_F(FilePut, AFailedSendAfterAnEarlierAbortIsNeitherRecordedNorDeleted) {
  const WString slow = SendFile("slow.txt", "S");
  // Without an answer the first job hangs in its put until it is aborted, so the manager comes to
  // the second job straight from a cancelled one.
  sim::TheRemoteFileServer().InjectFault("/slow.txt", FtpOp::Put, {.noAnswer = true});
  ASSERT_TRUE(Put({slow}));
  ASSERT_TRUE(m_pMgr->ExecuteAbortFTPCmd());
  Settle();
  ASSERT_TRUE(m_pMgr->IsFtpIdle());
  // Drops the missing answer set up for slow.txt, so that the second job meets only the fault
  // injected for its own file.
  sim::TheRemoteFileServer().ClearFaults();

  const WString path = SendFile("a.txt", "A");
  sim::TheRemoteFileServer().InjectFault("/a.txt", FtpOp::Put, {.answerResult = sim::kFtpForbidden});
  ASSERT_TRUE(Put({path}, true));
  ExpectCleanEnd();
  // The result must be the second job's own error. A cancelled state carried over from the first
  // job would show here, or in a failed file being recorded in the tree or deleted locally.
  EXPECT_EQ(m_pMgr->GetJobResult(), sim::kFtpForbidden);
  EXPECT_EQ(Item(u"a.txt"), nullptr);
  EXPECT_EQ(LocalSendFiles().count("a.txt"), 1u);
  EXPECT_EQ(RemoteFiles().count("a.txt"), 0u);
}

using zel::ftp_test::MeddlingPresenter;

TEST_F(FilePut, AJobClearedDuringAPromptIsLeftAloneByTheDeletedPut) {
  Dir().Write("a.txt", "old");
  std::filesystem::create_directories(Dir().Path() / "Docs");
  const WString file = SendFile("a.txt", "new");
  SendFile("Docs/x.txt", "x");
  struct Case {
    const char* name;
    std::function<void()> meddle;
    DWORD dwResult;
    size_t nConnectionsLeft;
  };
  // In the first case the queue is cleared and the job ends as cancelled. In the second the put's
  // queue gives way to a listing job, whose success (0) must not be overwritten by the put when it
  // returns from its prompt.
  const Case cases[] = {
      {"abort", [&] { m_pMgr->ExecuteAbortFTPCmd(); }, ERROR_CANCELLED, 0},
      // Another job replaces the queue and goes on running after the prompt (the public API
      // never starts one while a job runs, so the put's connection is left to the server).
      {"new job", [&] { m_pMgr->ExecuteFolderListingCmd(Root(), 0, false); }, 0, 1},
  };
  for (const Case& c : cases) {
    // The two paths lead to different prompts, the task dialog for a.txt and the template dialog
    // for Docs, so the return from either one is covered. With two cases this makes four rounds.
    for (const WString& path : {file, SendPath("Docs")}) {
      SCOPED_TRACE(c.name);
      auto presenter = std::make_shared<MeddlingPresenter>(c.meddle);
      presenter->AnswerButton(path == file ? REPLACE_BUTTON_REPLACE : IDC_FOLDER_REPLACE_ALL);
      zel::ui::ScopedPresenter scoped(presenter);
      // Connections are compared with the count before the round because both "new job" rounds
      // leave one open: after the abort rounds there are none, after the last round two. For the
      // same reason ExpectCleanEnd cannot be used here.
      const size_t nConnectionsBefore = sim::TheRemoteFileServer().OpenConnections();
      ASSERT_TRUE(Put({path}));
      EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
      EXPECT_TRUE(m_pMgr->IsFtpIdle());
      EXPECT_EQ(m_pFolderMgr->GetFtpConnection(), 0u);
      EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), nConnectionsBefore + c.nConnectionsLeft);
      EXPECT_EQ(presenter->Shown().size(), 1u);
      EXPECT_EQ(m_pMgr->GetJobResult(), c.dwResult);
    }
  }
  // Although the scripted answers say replace, no put may reach the server: an answer given to a
  // deleted command has no effect. The empty folder Docs does not appear below, since RemoteFiles
  // lists files only.
  EXPECT_TRUE(sim::TheRemoteFileServer().Calls(FtpOp::Put).empty());
  EXPECT_EQ(RemoteFiles(), (Files{{"a.txt", "old"}}));
}

TEST_F(FilePut, TheProgressWindowShowsTheJobFromStartToEnd) {
  const WString a = SendFile("a.txt", "A"), b = SendFile("b.txt", "BB");
  ASSERT_TRUE(Put({a, b}, true));
  const auto updates = m_presenter->ProgressUpdates();
  ASSERT_GE(updates.size(), 2u);
  EXPECT_EQ(updates.front().phase, zel::ui::ProgressState::Phase::Opened);
  EXPECT_EQ(updates.front().title, u"Moving ...");
  EXPECT_EQ(updates.back().phase, zel::ui::ProgressState::Phase::Closed);
  bool fPathShown = false, fSecondFileShown = false;
  for (size_t i = 0; i < updates.size(); ++i) {
    fPathShown |= updates[i].lines[1] == u"From 'C:\\Send\\' to 'Phone\\'";
    fSecondFileShown |= updates[i].lines[0] == u"C:\\Send\\b.txt";
    // Completed may not go backwards as long as the total stays the same. When the total changes
    // the two values are on different scales, so that pair is not compared.
    if (i > 0 && updates[i].total == updates[i - 1].total) {
      EXPECT_GE(updates[i].completed, updates[i - 1].completed) << i;
    }
  }
  EXPECT_TRUE(fPathShown);
  EXPECT_TRUE(fSecondFileShown);
}

TEST_F(FilePut, AnEmptyListOrAPathTooLongStartsNothing) {
  EXPECT_FALSE(Put({}));
  // The name has MAX_PATH (260) characters, and "C:\Send\" adds 8 more. The file is not created,
  // as the path must be refused before the job is built; the empty operation list confirms that no
  // connection was opened.
  EXPECT_FALSE(Put({SendPath(std::string(MAX_PATH, 'x'))}));
  EXPECT_FALSE(Put({u""}));
  EXPECT_TRUE(Ops().empty());
  EXPECT_TRUE(m_pMgr->IsFtpIdle());
}

}  // namespace
