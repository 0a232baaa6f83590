// The SDK's file sends, fetches, new folders and deletes against the simulated file-transfer
// server: Windows paths mapped at the boundary, answers delivered to the registered callbacks
// with their names, progress, and what is refused at the call.
#include "package/sdk/orv_api_ftp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/base/win_error.h"
#include "platform/file/folder_layout.h"
#include "platform/file/path_map.h"
#include "sim/remote_fs.h"
#include "tests/package/sdk/sdk_test_world.h"
#include "tests/sim/scratch_dir.h"

namespace zel::package::sdk::test {
namespace {

// One delivered answer. The open, create and delete callbacks receive no name, so for those kinds
// `name` stays empty; `result` is the outcome the callback brought, separate from the return code
// of the call that started the work.
struct Answer {
  sim::StackEventKind kind;
  DWORD handle;
  DWORD result;
  std::u16string name;  // put and get answers
};

// Every file-transfer answer of one SDK object, in arrival order.
class AnswerLog {
 public:
  // Each registration passes this log as its user data, so the log has to outlive the
  // registrations. The open's answer is logged like the others, so it has to be taken out before a
  // test counts its own.
  void Register(COrvAPI& api) {
    api.SetOnFtpOpenResponseCallback(&OnResponse<sim::StackEventKind::FtpOpenResponse>, this);
    api.SetOnFtpCreateCallback(&OnResponse<sim::StackEventKind::FtpCreateResponse>, this);
    api.SetOnFtpDeleteResponseCallback(&OnResponse<sim::StackEventKind::FtpDeleteResponse>, this);
    api.SetOnFtpPutResponseCallback(&OnFile<sim::StackEventKind::FtpPutResponse>, this);
    api.SetOnFtpGetResponseCallback(&OnFile<sim::StackEventKind::FtpGetResponse>, this);
    api.SetOnFtpProgressCallback(&OnProgress, this);
  }
  // Empties the list as it reads, so each call returns the answers since the previous one and a
  // test can check step by step that exactly one arrived.
  std::vector<Answer> Take() {
    std::lock_guard<std::mutex> guard(m_lock);
    return std::exchange(m_answers, {});
  }
  std::vector<std::pair<DWORD, DWORD>> TakeProgress() {
    std::lock_guard<std::mutex> guard(m_lock);
    return std::exchange(m_progress, {});
  }

 private:
  // The callback's arguments do not say which operation is answered. The kind is therefore a
  // template argument: each instantiation is a separate function of the same signature that stamps
  // its own kind on the answer.
  template <sim::StackEventKind kKind>
  static void OnResponse(void* pUserData, DWORD hConnection, DWORD result) {
    static_cast<AnswerLog*>(pUserData)->Add({kKind, hConnection, result, {}});
  }
  template <sim::StackEventKind kKind>
  static void OnFile(void* pUserData, DWORD hConnection, DWORD result, LPCWSTR pszName) {
    // Building a std::u16string from a null pointer is undefined, so a null name is logged as an
    // empty one.
    static_cast<AnswerLog*>(pUserData)->Add({kKind, hConnection, result, pszName ? pszName : u""});
  }
  // Progress goes to a list of its own, so that the size of Take() counts answers alone however
  // many progress reports came before them.
  static void OnProgress(void* pUserData, DWORD, DWORD dwDone, DWORD dwTotal, DWORD) {
    auto* self = static_cast<AnswerLog*>(pUserData);
    std::lock_guard<std::mutex> guard(self->m_lock);
    self->m_progress.emplace_back(dwDone, dwTotal);
  }
  void Add(Answer answer) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_answers.push_back(std::move(answer));
  }

  // Guards both lists, since a callback may add to one while the test is reading it.
  std::mutex m_lock;
  std::vector<Answer> m_answers;
  std::vector<std::pair<DWORD, DWORD>> m_progress;
};

// Reads in binary mode so that line endings are compared as they are. A file that cannot be opened
// gives an empty string, so comparing with a non-empty text also proves that the file exists.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Works with two scratch folders: m_remote is the tree the simulated server offers for the phone,
// m_local the sandbox behind the Windows paths. Tests follow one pattern: make the call and check
// that it was accepted, Settle(), then look at the log and the files.
class SdkFtp : public SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    zel::file::UseSandbox(m_local.Path().string());
    std::filesystem::create_directories(m_remote.Path() / "Photos" / "2024");
    m_remote.Write("notes.txt", "remote notes");
    m_remote.Write("Photos/2024/deep.txt", "x");
    // The tests all reach the same server object, so it is reset here and again in TearDown to
    // keep folders, faults and recorded calls from passing between them.
    sim::TheRemoteFileServer().Reset();
    sim::TheRemoteFileServer().AddDevice(kPhone, m_remote.Path());
    m_api = Connected();
    m_log.Register(*m_api);
    // The handle is filled in by the call itself, while the result of the open arrives later as an
    // answer.
    ASSERT_EQ(m_api->FtpOpenConnection(m_phone.data(), ServiceGuid(ORV_FTP_SERVICE_UUID16), "OBEX File Transfer", &m_h),
              ORV_SUCCESS);
    ASSERT_NE(m_h, 0u);
    // Waits for the open's answer and takes it out of the log. Left there, it would make a test
    // that expects one answer see two.
    Settle();
    ASSERT_EQ(m_log.Take().size(), 1u);  // the open's answer
  }
  // Callbacks go first, because m_log is declared after m_api and is therefore destroyed before
  // it; a late answer would otherwise reach a dead log. The default layout comes back so that
  // later tests do not map paths into a deleted scratch folder.
  void TearDown() override {
    m_api->ClearAllCallbacks();
    sim::TheRemoteFileServer().Reset();
    zel::file::UseDefaultLayout();
  }
  // Returns once the server has no work left, so answers and files checked afterwards are final.
  void Settle() { sim::TheRemoteFileServer().WaitIdle(); }
  // The host file behind a Windows path of the sandbox.
  static std::filesystem::path Host(std::u16string_view windowsPath) {
    std::string host;
    EXPECT_EQ(zel::file::ToHostPath(windowsPath, &host), ERROR_SUCCESS);
    return host;
  }

  sim_test::ScratchDir m_remote;
  sim_test::ScratchDir m_local;
  std::unique_ptr<COrvAPI> m_api;
  AnswerLog m_log;
  DWORD m_h = 0;
};

TEST_F(SdkFtp, PutSendsTheLocalFileIntoTheCurrentFolder) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the put reads it.
  std::ofstream(Host(u"C:\\up.txt"), std::ios::binary) << "hello";
  ASSERT_EQ(m_api->FtpChangeFolder(m_h, u"Photos"), ORV_SUCCESS);
  Settle();
  ASSERT_EQ(m_api->FtpPutFile(m_h, u"C:\\up.txt"), ORV_SUCCESS);
  Settle();
  EXPECT_EQ(ReadAll(m_remote.Path() / "Photos" / "up.txt"), "hello");
  const std::vector<Answer> answers = m_log.Take();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].kind, sim::StackEventKind::FtpPutResponse);
  EXPECT_EQ(answers[0].handle, m_h);
  EXPECT_EQ(answers[0].result, ORV_SUCCESS);
  // The answer carries the bare file name, not the Windows path that was passed in.
  EXPECT_EQ(answers[0].name, u"up.txt");
  // Progress comes before the answer, counted against the file's size.
  const auto progress = m_log.TakeProgress();
  // Without this check the loop below would pass even if no progress had been reported.
  ASSERT_FALSE(progress.empty());
  for (const auto& [done, total] : progress) {
    EXPECT_EQ(total, 5u);
    EXPECT_LE(done, total);
  }
}

TEST_F(SdkFtp, GetFetchesARemoteFileToTheLocalPath) {
  ASSERT_EQ(m_api->FtpGetFile(m_h, u"notes.txt", u"C:\\fetched.txt"), ORV_SUCCESS);
  Settle();
  EXPECT_EQ(ReadAll(Host(u"C:\\fetched.txt")), "remote notes");
  const std::vector<Answer> answers = m_log.Take();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].kind, sim::StackEventKind::FtpGetResponse);
  EXPECT_EQ(answers[0].result, ORV_SUCCESS);
  EXPECT_EQ(answers[0].name, u"notes.txt");
  const auto progress = m_log.TakeProgress();
  ASSERT_FALSE(progress.empty());
  // "remote notes" is 12 bytes long, so a fetch counts against the size of the remote file.
  EXPECT_EQ(progress.front().second, 12u);
}

// The steps build on each other, so their order matters: the second needs the folder made by the
// first, the fifth needs notes.txt deleted by the fourth, and the last removes the folder again.
TEST_F(SdkFtp, NewFoldersAndDeletesAnswerWithTheServersResult) {
  struct Step {
    const char* what;
    bool create;  // else delete
    const char16_t* name;
    // What the answer is expected to carry; the call itself returns ORV_SUCCESS in each step,
    // refused or not.
    DWORD result;
  };
  // A new folder is entered; each step starts from the root again.
  const Step steps[] = {
      {"a new folder", true, u"New", ORV_SUCCESS},
      {"the same folder again, kept", true, u"New", ORV_SUCCESS},
      {"a folder with files", false, u"Photos", ORV_ERROR_FTP_FORBIDDEN},
      {"a file", false, u"notes.txt", ORV_SUCCESS},
      {"a file that is gone", false, u"notes.txt", ORV_ERROR_FTP_NOT_FOUND},
      {"the empty folder", false, u"New", ORV_SUCCESS},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Creating a folder also enters it. Without going back to the root, the second step would ask
    // for New inside New, and the deletes would look for their names there.
    ASSERT_EQ(m_api->FtpRoot(m_h), ORV_SUCCESS);
    Settle();
    ASSERT_EQ(s.create ? m_api->FtpCreateFolder(m_h, s.name) : m_api->FtpDeleteFile(m_h, s.name), ORV_SUCCESS);
    Settle();
    const std::vector<Answer> answers = m_log.Take();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].kind,
              s.create ? sim::StackEventKind::FtpCreateResponse : sim::StackEventKind::FtpDeleteResponse);
    EXPECT_EQ(answers[0].result, s.result);
    if (s.create) {
      // Holds for both create steps: an existing folder is entered just like a new one.
      EXPECT_EQ(sim::TheRemoteFileServer().CurrentFolder(m_h), "/New");
    }
  }
  EXPECT_FALSE(std::filesystem::exists(m_remote.Path() / "New"));
  EXPECT_FALSE(std::filesystem::exists(m_remote.Path() / "notes.txt"));
  EXPECT_TRUE(std::filesystem::exists(m_remote.Path() / "Photos" / "2024" / "deep.txt"));
}

TEST_F(SdkFtp, AnInjectedAnswerChangesNothing) {
  std::ofstream(Host(u"C:\\up.txt"), std::ios::binary) << "hello";
  // The fault replaces the answer's result and keeps the operation from being carried out. The
  // calls below are still accepted, so a caller learns of the failure from the answer alone.
  sim::TheRemoteFileServer().InjectFault("*", sim::FtpOp::Put, {.answerResult = ORV_ERROR_FTP_FORBIDDEN});
  sim::TheRemoteFileServer().InjectFault("*", sim::FtpOp::Delete, {.answerResult = ORV_ERROR_FTP_FORBIDDEN});
  // Both requests are sent before waiting. The two expected results are equal, so the checks do
  // not depend on which answer comes first.
  ASSERT_EQ(m_api->FtpPutFile(m_h, u"C:\\up.txt"), ORV_SUCCESS);
  ASSERT_EQ(m_api->FtpDeleteFile(m_h, u"notes.txt"), ORV_SUCCESS);
  Settle();
  const std::vector<Answer> answers = m_log.Take();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].result, ORV_ERROR_FTP_FORBIDDEN);
  EXPECT_EQ(answers[1].result, ORV_ERROR_FTP_FORBIDDEN);
  EXPECT_FALSE(std::filesystem::exists(m_remote.Path() / "up.txt"));
  EXPECT_TRUE(std::filesystem::exists(m_remote.Path() / "notes.txt"));
}

// The calls run while the table is being initialised, so all requests have been made before the
// first return code is checked.
TEST_F(SdkFtp, BadArgumentsAreRefusedAtTheCallWithoutAnAnswer) {
  const std::u16string tooLong(1025, u'a');
  const struct {
    const char* what;
    OrvRc rc;
  } cases[] = {
      {"put without a path", m_api->FtpPutFile(m_h, nullptr)},
      {"put from an unmapped drive", m_api->FtpPutFile(m_h, u"Q:\\x.txt")},
      {"get of a name with a separator", m_api->FtpGetFile(m_h, u"Photos/2024", u"C:\\x.txt")},
      {"get of the parent", m_api->FtpGetFile(m_h, u"..", u"C:\\x.txt")},
      {"get without a local path", m_api->FtpGetFile(m_h, u"notes.txt", nullptr)},
      {"a new folder named with a backslash", m_api->FtpCreateFolder(m_h, u"a\\b")},
      {"a new folder with a name too long to read", m_api->FtpCreateFolder(m_h, tooLong.c_str())},
      {"a delete without a name", m_api->FtpDeleteFile(m_h, nullptr)},
      {"a delete on an unknown handle", m_api->FtpDeleteFile(m_h + 1000, u"notes.txt")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the refusal is checked, not the particular code.
    EXPECT_NE(c.rc, ORV_SUCCESS);
  }
  Settle();
  // Read after Settle(), so an answer that came late would show up here too.
  EXPECT_TRUE(m_log.Take().empty());
  EXPECT_EQ(ReadAll(m_remote.Path() / "notes.txt"), "remote notes");
  EXPECT_FALSE(std::filesystem::exists(Host(u"C:\\x.txt")));
}

// A path that maps correctly is accepted without looking for the file; that it is missing shows
// only in the answer. A null or unmappable path, in contrast, is refused at the call.
TEST_F(SdkFtp, APutOfAMissingLocalFileIsAnsweredWithAFailure) {
  ASSERT_EQ(m_api->FtpPutFile(m_h, u"C:\\missing.txt"), ORV_SUCCESS);
  Settle();
  const std::vector<Answer> answers = m_log.Take();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].kind, sim::StackEventKind::FtpPutResponse);
  EXPECT_NE(answers[0].result, ORV_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(m_remote.Path() / "missing.txt"));
}

// m_h is a handle opened through the fixture's object, so what these calls lack is the connection
// of `idle`, not a real handle.
TEST_F(SdkFtp, AnObjectThatIsNotConnectedIsRefused) {
  COrvAPI idle;
  EXPECT_EQ(idle.FtpPutFile(m_h, u"C:\\up.txt"), ORV_ERROR_NOT_CONNECTED);
  EXPECT_EQ(idle.FtpGetFile(m_h, u"notes.txt", u"C:\\x.txt"), ORV_ERROR_NOT_CONNECTED);
  EXPECT_EQ(idle.FtpCreateFolder(m_h, u"New"), ORV_ERROR_NOT_CONNECTED);
  EXPECT_EQ(idle.FtpDeleteFile(m_h, u"notes.txt"), ORV_ERROR_NOT_CONNECTED);
  // The refused delete was not recorded by the server, so it was stopped before getting there.
  EXPECT_TRUE(sim::TheRemoteFileServer().Calls(sim::FtpOp::Delete).empty());
}

}  // namespace
}  // namespace zel::package::sdk::test
