// ZELConfig::SendFileToDevice with the send-to program's stand-in: the list file and the exact
// command line, the files that must exist, the private folder that no link can replace, a
// program that does not start, and the wait that SetUICloseEvent releases.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "api/zel_config_state.h"
#include "package/sendto/send_to_program.h"
#include "platform/file/path_map.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "platform/process/process.h"
#include "platform/process/program_table.h"
#include "platform/text/utf.h"
#include "tests/api/api_test_world.h"
#include "tests/config/config_test_support.h"

namespace api_test {
namespace {

using namespace orvapiM;

// Only the end of the list file's path is fixed here; the tests take the folders above it from the
// recorded run.
constexpr char16_t kListSuffix[] = u"\\zelsendto\\zelsendto_explorer.txt";

class SendToDevice : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // The stored folder ends in a backslash, and the expected command line has exactly one between
    // folder and program name.
    config_test::SetValue(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\Install", u"INSTALLDIR", REG_SZ,
                          config_test::WideBytes(u"C:\\Program Files\\Veltrix\\", true));
    WriteHostFile("Program Files/Veltrix/zelsendto_explorer.exe", "MZ");
    WriteHostFile("Users/a b/one.txt", "1");
    WriteHostFile("two.txt", "2");
    // Runs and start requests are kept outside the fixture, so they are cleared here; the tests
    // count them from zero.
    zel::package::ClearSendToRuns();
    zel::package::RegisterSendToProgram();
    zel::process::ClearStartRequests();
    m_config = std::make_unique<ZELConfig>(kPhone);
  }
  void TearDown() override {
    m_config.reset();
    // The registration also lives outside the fixture. Removing it keeps a test's own program
    // function, which captures that test's locals, from being called later.
    zel::process::UnregisterProgram(zel::package::ZEL_SEND_TO_PROGRAM);
    ApiTest::TearDown();
  }
  std::string HostOf(const std::u16string& windowsPath) {
    std::string host;
    EXPECT_EQ(zel::file::ToHostPath(windowsPath, &host), ERROR_SUCCESS);
    return host;
  }

  std::unique_ptr<ZELConfig> m_config;
};

TEST_F(SendToDevice, TwoExistingFilesGiveTwoLinesAndTheExactCommandLine) {
  // Each name stands in its own quotes, so the blank in "a b" belongs to the path and only the one
  // between the quotes separates the two files.
  ASSERT_EQ(m_config->SendFileToDevice(u"\"C:\\Users\\a b\\one.txt\" \"C:\\two.txt\""), CONFIG_SUCCESS);
  const auto runs = zel::package::SendToRuns();
  ASSERT_EQ(runs.size(), 1u);
  const zel::package::SendToRun& run = runs[0];
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.files, (std::vector<std::u16string>{u"C:\\Users\\a b\\one.txt", u"C:\\two.txt"}));
  ASSERT_TRUE(run.listFile.ends_with(kListSuffix));
  // The address is written in lowercase hex with colons, and the list argument is quoted as a
  // whole, with the @ inside the quotes, so that a blank in its path cannot split it.
  EXPECT_EQ(run.commandLine,
            u"\"C:\\Program Files\\Veltrix\\zelsendto_explorer.exe\" -BD_ADDR=02:5a:11:c0:10:01 "
            u"-BD_NAME=ZIDEZEZORE \"@" +
                run.listFile + u"\"");
  EXPECT_EQ(run.deviceAddress, (std::vector<BYTE>{0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01}));
  EXPECT_EQ(run.deviceName, u"ZIDEZEZORE");
  // The list's folder is the user's alone.
  struct stat folder {};
  // lstat does not follow links, so a link in the folder's place would be reported as a link and
  // fail the directory check. The 0777 mask then leaves just the permission bits, 0700 for the
  // owner alone.
  const std::string listHost = HostOf(run.listFile);
  ASSERT_EQ(lstat(listHost.substr(0, listHost.rfind('/')).c_str(), &folder), 0);
  EXPECT_TRUE(S_ISDIR(folder.st_mode));
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  // A second send writes its own list in the same place.
  ASSERT_EQ(m_config->SendFileToDevice(u"\"C:\\two.txt\""), CONFIG_SUCCESS);
  ASSERT_EQ(zel::package::SendToRuns().size(), 2u);
  EXPECT_EQ(zel::package::SendToRuns()[1].files, (std::vector<std::u16string>{u"C:\\two.txt"}));
}

TEST_F(SendToDevice, BadListsGive35AndStartNothing) {
  // Every list begins with the existing two.txt, so a send that handled the good part before
  // finding the bad one would be noticed. The whole list must be refused first.
  const std::u16string cases[] = {
      u"\"C:\\two.txt\" \"C:\\missing.txt\"",  // a file that does not exist
      u"\"C:\\two.txt\" \"C:\\open",           // a quote never closed
      u"\"C:\\two.txt\r\nC:\\other.txt\"",     // a line break that would add a line
  };
  for (const std::u16string& list : cases) {
    SCOPED_TRACE(testing::PrintToString(zel::text::Utf16ToUtf8(list)));
    EXPECT_EQ(m_config->SendFileToDevice(list), ERROR_CREATE_TEMPFILE);
  }
  // A start request and a recorded run are separate records; both must be empty, so the refusal
  // came before any attempt to start the program.
  EXPECT_TRUE(zel::process::StartRequests().empty());
  EXPECT_TRUE(zel::package::SendToRuns().empty());
}

TEST_F(SendToDevice, AFolderThatIsALinkIsNotWrittenThrough) {
  const std::string elsewhere = Host("elsewhere");
  std::filesystem::create_directories(elsewhere);
  // The first send is there to learn where the private folder lies. That folder is then replaced
  // by a link of the same name, which the second send must refuse. The one recorded run at the end
  // belongs to this first send.
  ASSERT_EQ(m_config->SendFileToDevice(u"\"C:\\two.txt\""), CONFIG_SUCCESS);
  const std::string listHost = HostOf(zel::package::SendToRuns().at(0).listFile);
  const std::string folder = listHost.substr(0, listHost.rfind('/'));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory_symlink(elsewhere, folder);
  EXPECT_EQ(m_config->SendFileToDevice(u"\"C:\\two.txt\""), ERROR_CREATE_TEMPFILE);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  EXPECT_EQ(zel::package::SendToRuns().size(), 1u);
}

TEST_F(SendToDevice, SetUICloseEventReleasesTheWait) {
  std::atomic<DWORD> programId{0};
  // This replaces the program registered in SetUp with one that runs until it is terminated, so
  // the send cannot return because its program ended. Storing the id before the wait tells the
  // test that the program has started.
  zel::process::RegisterProgram(zel::package::ZEL_SEND_TO_PROGRAM, [&](const zel::process::ProgramRun& run) {
    programId = run.processId;
    WaitForSingleObject(run.terminateEvent, INFINITE);
    return DWORD{0};
  });
  std::atomic<bool> returned{false};
  std::thread sender([&] {
    EXPECT_EQ(m_config->SendFileToDevice(u"\"C:\\two.txt\""), CONFIG_SUCCESS);
    returned = true;
  });
  // The close event is set only once the program runs, when the send has got as far as waiting.
  // With no send under way there is no published event to set.
  ASSERT_TRUE(WaitUntil([&] { return programId.load() != 0; }));
  EXPECT_FALSE(returned.load());
  m_config->SetUICloseEvent();
  EXPECT_TRUE(WaitUntil([&] { return returned.load(); }));
  sender.join();
  // The close event released the send but did not end the program, so it can still be opened by
  // its id. Terminating it signals the event its function waits on.
  const HANDLE process = OpenProcess(0, FALSE, programId.load());
  ASSERT_NE(process, nullptr);
  TerminateProcess(process, 0);
  CloseHandle(process);
}

TEST_F(SendToDevice, AProgramThatDoesNotStartIsAFailure) {
  // Without a registered program the start fails after the list was accepted. The extended error
  // must then be set and no close event may stay published, or a later SetUICloseEvent would find
  // one whose send is over.
  zel::process::UnregisterProgram(zel::package::ZEL_SEND_TO_PROGRAM);
  EXPECT_EQ(m_config->SendFileToDevice(u"\"C:\\two.txt\""), ERROR_CREATE_TEMPFILE);
  EXPECT_NE(m_config->m_dwExtendedError, 0u);
  EXPECT_EQ(ZELConfigAccess::State(*m_config).m_UICloseEvent.load(), nullptr);
  EXPECT_TRUE(zel::package::SendToRuns().empty());
}

// Each send waits on its own event: a second send on the same instance publishes its own and
// leaves the first one's alone, and none stays published once the sends ended.
TEST_F(SendToDevice, TwoSendsOnOneInstanceKeepTheirOwnCloseEvents) {
  // Two programs run at the same time and both add their id, while the test thread polls the list,
  // so every access takes this lock.
  std::mutex lock;
  std::vector<DWORD> programIds;
  zel::process::RegisterProgram(zel::package::ZEL_SEND_TO_PROGRAM, [&](const zel::process::ProgramRun& run) {
    {
      std::lock_guard<std::mutex> hold(lock);
      programIds.push_back(run.processId);
    }
    WaitForSingleObject(run.terminateEvent, INFINITE);
    return DWORD{0};
  });
  const auto started = [&](size_t count) {
    return WaitUntil([&] {
      std::lock_guard<std::mutex> hold(lock);
      return programIds.size() == count;
    });
  };
  // The index is the order of starting: 0 is the first send's program and 1 the second's, because
  // the second thread is created only after the first program has started. A failed ASSERT in here
  // leaves just the lambda, not the test.
  const auto terminate = [&](size_t index) {
    std::lock_guard<std::mutex> hold(lock);
    const HANDLE process = OpenProcess(0, FALSE, programIds.at(index));
    ASSERT_NE(process, nullptr);
    TerminateProcess(process, 0);
    CloseHandle(process);
  };
  std::atomic<bool> firstReturned{false}, secondReturned{false};
  std::thread first([&] {
    EXPECT_EQ(m_config->SendFileToDevice(u"\"C:\\two.txt\""), CONFIG_SUCCESS);
    firstReturned = true;
  });
  ASSERT_TRUE(started(1));
  std::thread second([&] {
    EXPECT_EQ(m_config->SendFileToDevice(u"\"C:\\two.txt\""), CONFIG_SUCCESS);
    secondReturned = true;
  });
  ASSERT_TRUE(started(2));
  m_config->SetUICloseEvent();  // the event published last: the second send's
  EXPECT_TRUE(WaitUntil([&] { return secondReturned.load(); }));
  second.join();
  // Both programs are still running at this point, so the second send returned through its own
  // event. Had the two shared one, the first would have been released too.
  EXPECT_FALSE(firstReturned.load());
  // Ending the program is the other way out of a send's wait, and the first send also returns
  // success by it.
  terminate(0);
  EXPECT_TRUE(WaitUntil([&] { return firstReturned.load(); }));
  first.join();
  // The second program outlived its send, which had returned on the close event, so it still has
  // to be ended here.
  terminate(1);
  EXPECT_EQ(ZELConfigAccess::State(*m_config).m_UICloseEvent.load(), nullptr);
}

}  // namespace
}  // namespace api_test
