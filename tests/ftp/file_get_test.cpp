// The get job against the simulated file-transfer server: files and folders fetched byte for
// byte into the chosen folder, move, failures, and device names that must not become paths.
#include <gtest/gtest.h>

#include <algorithm>

#include "ftp/file_get.h"
#include "ftp/file_get_local_path.h"
#include "ftp/replace_prompt.h"
#include "package/resource_library/resource_library.h"
#include "platform/registry/registry.h"
#include "platform/ui/scripted_presenter.h"
#include "tests/ftp/file_get_support.h"

namespace {
using sim::FtpOp;

// The explicit length keeps the embedded NUL, at which a plain C string would end. The text has 11
// characters, so 12 takes in the literal's terminating NUL as well. The space after \x01 ends the
// hex escape, which would otherwise swallow the "e" of "end".
const std::string kBinary("a\0b\r\n\xff\x01 end", 12);

class FileGet : public zel::ftp_test::FileJobWorld {
 protected:
  // The device files must exist before the tree is listed, because Item() finds names only in the
  // listed tree and returns what FindChildByName gives. The listing itself makes server calls and
  // may refresh, so both records are cleared last and the tests can compare exact counts.
  void SetUp() override {
    std::filesystem::create_directories(Dir().Path() / "Photos" / "2024");
    Dir().Write("notes.bin", kBinary);
    Dir().Write("Photos/a&b.jpg", "12345");
    Dir().Write("Photos/2024/deep.txt", "1234567");
    FileJobWorld::SetUp();
    ListTree(Root());
    m_bridge.refreshes = 0;
    ForgetServerCalls();
  }
  // Returns whether the job was started, not whether it succeeded; the outcome is read from
  // GetJobResult(). After Settle() the job has normally ended, but with a noAnswer fault it is
  // still under way with the fetch as its current command.
  bool Get(std::vector<CFolderItem*> items, bool fMove = false) {
    const bool fStarted = m_pMgr->ExecuteGetFileFolderCmd(Root(), items, zel::ftp_test::kDownloads, fMove);
    Settle();
    return fStarted;
  }
};

TEST_F(FileGet, AFileIsWrittenWithExactlyItsBytesIntoTheChosenFolder) {
  ASSERT_TRUE(Get({Item(u"notes.bin")}));
  ExpectCleanEnd();
  EXPECT_EQ(ReadHost(Local("Downloads/notes.bin")), kBinary);
  // A file in the root needs no folder change, so the whole conversation is these three calls.
  EXPECT_EQ(Ops(), (std::vector<FtpOp>{FtpOp::Open, FtpOp::Get, FtpOp::Close}));
  EXPECT_EQ(m_pMgr->GetJobResult(), 0u);
  EXPECT_EQ(m_pMgr->GetFileCount(), 1u);
  // The number has already moved past the last file when the job ends: one file fetched leaves it
  // at 2, while the file count stays 1.
  EXPECT_EQ(m_pMgr->GetCurrentFileNumber(), 2u);
  EXPECT_EQ(m_pMgr->GetJobBytesDone(), kBinary.size());
  EXPECT_EQ(m_bridge.refreshes.load(), 1);
  EXPECT_TRUE(m_bridge.Boxes().empty());
  EXPECT_TRUE(std::filesystem::exists(Dir().Path() / "notes.bin"));  // a copy, not a move
}

TEST_F(FileGet, AFolderIsFetchedWithEverythingBelowIt) {
  ASSERT_TRUE(Get({Item(u"Photos")}));
  ExpectCleanEnd();
  EXPECT_EQ(ReadHost(Local("Downloads/Photos/a&b.jpg")), "12345");
  EXPECT_EQ(ReadHost(Local("Downloads/Photos/2024/deep.txt")), "1234567");
  EXPECT_EQ(m_pMgr->GetJobResult(), 0u);
  // Into the folder for its listing and count, back, into it again for the fetches, into
  // 2024, back up twice; the remote tree is left as it was.
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Get).size(), 2u);
  // The order matters here: a folder's own files are fetched before those of its subfolder.
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Get)[0].path, "/Photos/a&b.jpg");
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Get)[1].path, "/Photos/2024/deep.txt");
  EXPECT_TRUE(std::filesystem::exists(Dir().Path() / "Photos" / "2024" / "deep.txt"));
  EXPECT_TRUE(m_bridge.Boxes().empty());
}

TEST_F(FileGet, AMoveDeletesWhatWasFetchedFromTheDevice) {
  // The folder comes first in the list and holds a subfolder, so the move has to empty and remove
  // 2024 before Photos itself can go.
  ASSERT_TRUE(Get({Item(u"Photos"), Item(u"notes.bin")}, true));
  ExpectCleanEnd();
  EXPECT_EQ(ReadHost(Local("Downloads/notes.bin")), kBinary);
  EXPECT_EQ(ReadHost(Local("Downloads/Photos/2024/deep.txt")), "1234567");
  EXPECT_FALSE(std::filesystem::exists(Dir().Path() / "notes.bin"));
  EXPECT_FALSE(std::filesystem::exists(Dir().Path() / "Photos"));
  EXPECT_EQ(Root()->GetChildCount(), 0u);  // the tree follows the device
  EXPECT_TRUE(m_bridge.Boxes().empty());
}

TEST_F(FileGet, AFailedFetchIsShownEndsTheJobAndWritesNothing) {
  // An answerResult lets the request go out and fails its answer. The box then names the item
  // above the code, unlike the refusal of the request itself in the next test.
  sim::TheRemoteFileServer().InjectFault("/notes.bin", FtpOp::Get, {.answerResult = sim::kFtpForbidden});
  ASSERT_TRUE(Get({Item(u"notes.bin")}));
  ExpectCleanEnd();
  EXPECT_FALSE(std::filesystem::exists(Local("Downloads/notes.bin")));
  EXPECT_EQ(m_pMgr->GetJobResult(), sim::kFtpForbidden);
  EXPECT_EQ(m_bridge.Boxes(), (std::vector<WString>{u"Phone\\notes.bin\nerror 81000108"}));
  EXPECT_EQ(m_bridge.refreshes.load(), 1);
}

TEST_F(FileGet, ARefusedRequestEndsTheJobWithItsCode) {
  // With requestResult the call itself fails, so no answer is awaited. The job still closes its
  // connection, and the box holds the code alone, without the item's path.
  sim::TheRemoteFileServer().InjectFault("/notes.bin", FtpOp::Get, {.requestResult = sim::kFtpNotFound});
  ASSERT_TRUE(Get({Item(u"notes.bin")}));
  ExpectCleanEnd();
  EXPECT_EQ(m_pMgr->GetJobResult(), sim::kFtpNotFound);
  EXPECT_EQ(m_bridge.Boxes(), (std::vector<WString>{u"error 81000111"}));
}

TEST_F(FileGet, StackDownDuringAFetchEndsTheJobCleanly) {
  sim::TheRemoteFileServer().InjectFault("/notes.bin", FtpOp::Get, {.stackDown = true});
  ASSERT_TRUE(Get({Item(u"notes.bin"), Item(u"Photos")}));
  // These are the manager's checks from ExpectCleanEnd() without the one on the server's open
  // connections. The refresh count is likewise given only a lower bound.
  EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
  EXPECT_TRUE(m_pMgr->IsFtpIdle());
  EXPECT_EQ(m_pFolderMgr->GetFtpConnection(), 0u);
  EXPECT_EQ(m_pMgr->GetJobResult(), ORV_ERROR_NOT_CONNECTED);
  EXPECT_GE(m_bridge.refreshes.load(), 1);
  // The folder queued behind the broken fetch is dropped with the rest of the queue, so not even
  // its empty local directory appears.
  EXPECT_FALSE(std::filesystem::exists(Local("Downloads/Photos")));
}

TEST_F(FileGet, AnAbortDuringAFetchEndsTheJobCleanly) {
  // Without an answer the fetch stays pending after Get() returns, which gives the abort something
  // to interrupt. The cast below confirms that the fetch, and not a later command, is what is
  // waiting.
  sim::TheRemoteFileServer().InjectFault("/notes.bin", FtpOp::Get, {.noAnswer = true});
  ASSERT_TRUE(Get({Item(u"notes.bin"), Item(u"Photos")}));
  ASSERT_NE(dynamic_cast<CBtnFileGet*>(m_pMgr->GetCurrentCommand()), nullptr);
  EXPECT_TRUE(m_pMgr->ExecuteAbortFTPCmd());
  Settle();
  ExpectCleanEnd();
  EXPECT_EQ(m_pMgr->GetJobResult(), ERROR_CANCELLED);
  EXPECT_EQ(m_bridge.refreshes.load(), 1);
  EXPECT_FALSE(std::filesystem::exists(Local("Downloads/Photos")));
  // The one call is the hanging notes.bin; no file of Photos was asked for after the abort.
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Get).size(), 1u);
}

TEST_F(FileGet, AFetchOverALocalFileReplacesItOnlyOnceWholeAndLeavesNoPartFile) {
  struct Case {
    const char* what;
    sim::FtpFault fault;
    bool fAbort;  // the user aborts while the fetch hangs halfway
    std::string localAfter;
    DWORD dwJobResult;
  };
  // Every case answers the prompt with "replace", yet only the whole fetch may change the local
  // file. In the two halfway cases some bytes have already arrived, so "original!" survives only
  // if they are kept apart from the target until the end. Setting noAnswer together with
  // breakHalfway makes the fetch hang at that point instead of failing, so that the abort has to
  // end it.
  const Case cases[] = {
      {"whole", {}, false, kBinary, 0},
      {"the link breaks halfway", {.breakHalfway = true}, false, "original!", sim::kStackNoLink},
      {"aborted halfway", {.noAnswer = true, .breakHalfway = true}, true, "original!", ERROR_CANCELLED},
      {"refused", {.answerResult = sim::kFtpForbidden}, false, "original!", sim::kFtpForbidden},
  };
  auto presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter scope(presenter);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew each round because the first case leaves kBinary there. The existing file is
    // what brings up the replace prompt, and its answer is set before Get() because the prompt
    // opens during that call.
    std::ofstream(Local("Downloads/notes.bin"), std::ios::binary) << "original!";
    sim::TheRemoteFileServer().ClearFaults();
    sim::TheRemoteFileServer().InjectFault("/notes.bin", FtpOp::Get, c.fault);
    presenter->AnswerButton(REPLACE_BUTTON_REPLACE);
    ASSERT_TRUE(Get({Item(u"notes.bin")}));
    if (c.fAbort) {
      EXPECT_TRUE(m_pMgr->ExecuteAbortFTPCmd());
      Settle();
    }
    ExpectCleanEnd();
    EXPECT_EQ(ReadHost(Local("Downloads/notes.bin")), c.localAfter);
    // The whole directory is compared, so a leftover file fails the test whatever its name is.
    std::vector<std::string> downloads;
    for (const auto& entry : std::filesystem::directory_iterator(Local("Downloads")))
      downloads.push_back(entry.path().filename().string());
    EXPECT_EQ(downloads, std::vector<std::string>{"notes.bin"});  // no part file beside it
    EXPECT_EQ(m_pMgr->GetJobResult(), c.dwJobResult);
  }
}

TEST_F(FileGet, TheProgressWindowCountsTheFilesAsTheyCome) {
  // Registered before the job, since the lines are built while it runs, and unregistered before
  // the checks, so that a failing assertion cannot leave it registered for later tests.
  zel::package::RegisterResourceLibrary();  // the status line's text
  auto presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter scope(presenter);
  ASSERT_TRUE(Get({Item(u"Photos"), Item(u"notes.bin")}));
  zel::package::UnregisterResourceLibrary();
  ExpectCleanEnd();
  std::vector<std::u16string> statusLines;
  // The window may be updated several times for one file, so consecutive equal lines are folded
  // into one. A line that came back after a different one would still be kept and would fail the
  // comparison.
  for (const auto& state : presenter->ProgressUpdates())
    if (statusLines.empty() || statusLines.back() != state.lines[0]) statusLines.push_back(state.lines[0]);
  // The file first, then the folder's two files; the folder 2024 counts as one of the four.
  const std::vector<std::u16string> fetched = {u"Copying file 1 of 4", u"Copying file 2 of 4", u"Copying file 3 of 4"};
  std::vector<std::u16string> copying;
  for (const auto& line : statusLines)
    if (line.rfind(u"Copying", 0) == 0) copying.push_back(line);
  EXPECT_EQ(copying, fetched);
  ASSERT_FALSE(presenter->ProgressUpdates().empty());
  EXPECT_EQ(presenter->ProgressUpdates().back().phase, zel::ui::ProgressState::Phase::Closed);
}

TEST_F(FileGet, AnEmptyListOrAForbiddingMachineSettingStartsNothing) {
  // An empty list is turned down silently: the single box expected at the end belongs to the
  // forbidden get below.
  EXPECT_FALSE(Get({}));
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\BTConfig\\General", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  // A DWORD of 0 in FtpGet forbids fetching. The job is then refused before anything is queued for
  // the server, so Ops() stays empty and the user sees one message.
  const DWORD dwOff = 0;
  RegSetValueExW(hKey, u"FtpGet", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwOff), sizeof dwOff);
  RegCloseKey(hKey);
  EXPECT_FALSE(Get({Item(u"notes.bin")}));
  EXPECT_TRUE(Ops().empty());
  EXPECT_EQ(m_bridge.Boxes(), (std::vector<WString>{u"string 14915"}));
  EXPECT_FALSE(std::filesystem::exists(Local("Downloads/notes.bin")));
}

}  // namespace

namespace {

TEST(FileGetLocalName, OnlyOnePlainComponentBecomesALocalPath) {
  struct Case {
    std::u16string_view name;
    bool fSafe;
  };
  // Percent signs and ampersands are ordinary characters in a name. What is refused is a separator
  // of either kind, a dot name, an empty name, a colon (a drive as in "C:evil", or an alternate
  // stream as in "a:stream") and a control character. ".. " counts as a dot name because Windows
  // drops trailing spaces from a path component.
  const Case cases[] = {
      {u"photo.jpg", true},  {u"%TEMP%x.txt", true}, {u"a&b.txt", true},  {u"..\\evil.txt", false},
      {u"../evil.txt", false}, {u"sub\\x", false},    {u"..", false},      {u".", false},
      {u".. ", false},       {u"", false},            {u"C:evil", false},  {u"a:stream", false},
      {u"bell\a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(IsSafeLocalName(c.name) != FALSE, c.fSafe);
    // A refused name must leave the output as it was, so a caller never sees a half-built path;
    // the initial text makes any write visible.
    WString path = u"unchanged";
    EXPECT_EQ(MakeLocalItemPath(u"C:\\Downloads\\", c.name, &path) != FALSE, c.fSafe);
    EXPECT_EQ(path, c.fSafe ? u"C:\\Downloads\\" + WString(c.name) : u"unchanged");
  }
  // A folder without a trailing separator gets one, while the loop above passes a folder that
  // already ends in one and expects no second.
  WString path;
  EXPECT_TRUE(MakeLocalItemPath(u"C:\\Downloads", u"a.txt", &path));
  EXPECT_EQ(path, u"C:\\Downloads\\a.txt");
  // Each character is acceptable here, but the path is too long: 12 for the folder, 1 for the
  // separator and MAX_PATH (260) for the name make 273.
  EXPECT_FALSE(MakeLocalItemPath(u"C:\\Downloads", WString(MAX_PATH, u'x'), &path));
}

class FileGetDeviceNames : public zel::ftp_test::FileJobWorld {
 protected:
  void SetUp() override {
    // Each file's content is its own name, so a fetched file shows which device file it came from.
    // In "x&#x5c;y.txt" the reference is literal text; decoding it a second time would yield a
    // backslash and so a separator.
    for (const char* name : {"..\\evil.txt", "a:b.txt", "%TEMP%.txt", "x&#x5c;y.txt", "ok.txt"})
      Dir().Write(name, name);
    FileJobWorld::SetUp();
    ListTree(Root());
  }
  // Every file below drive C, relative to it.
  std::vector<std::string> LocalFiles() {
    // The walk starts at the drive's root and not at Downloads, so a file that landed beside the
    // chosen folder would show up too. Directory order is unspecified, hence the sort.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_drive.Path()))
      if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), m_drive.Path()).string());
    std::sort(files.begin(), files.end());
    return files;
  }
};

TEST_F(FileGetDeviceNames, NamesThatAreNoPlainFileNameNeverLeaveTheChosenFolder) {
  // The listing reader leaves out the name with a separator; the get skips the one with ":".
  EXPECT_EQ(Root()->FindChildByName(u"..\\evil.txt"), nullptr);
  std::vector<CFolderItem*> items;
  // GetChild() returns null past the last child, which ends the loop. Five files were written and
  // one was left out of the listing, so four remain.
  for (size_t i = 0; CFolderItem* pChild = Root()->GetChild(i); ++i) items.push_back(pChild);
  ASSERT_EQ(items.size(), 4u);
  ASSERT_TRUE(m_pMgr->ExecuteGetFileFolderCmd(Root(), items, zel::ftp_test::kDownloads, false));
  Settle();
  ExpectCleanEnd();
  // The refused name does not stop the job: the other three files arrive, and the job still ends
  // with ERROR_INVALID_NAME, which is 123 or 7b in the box's hexadecimal.
  EXPECT_EQ(LocalFiles(), (std::vector<std::string>{"Downloads/%TEMP%.txt", "Downloads/ok.txt",
                                                    "Downloads/x&#x5c;y.txt"}));
  EXPECT_EQ(ReadHost(Local("Downloads/%TEMP%.txt")), "%TEMP%.txt");  // no variable expanded
  EXPECT_EQ(m_pMgr->GetJobResult(), ERROR_INVALID_NAME);
  EXPECT_EQ(m_bridge.Boxes(), (std::vector<WString>{u"Phone\\a:b.txt\nerror 7b"}));
}

}  // namespace
