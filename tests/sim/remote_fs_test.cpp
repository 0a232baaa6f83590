// The simulated file-transfer server: listings of a host tree, folder moves, the second close,
// injected faults, and the stack going down, seen through a stack-server session.
#include "sim/remote_fs.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "sim/stack_server.h"
#include "tests/sim/scratch_dir.h"

namespace {
// Exercises the file server through its two channels of reply: the immediate result of a call, and
// the event that later reaches the session's callback. The fixture opens a session, connects it,
// listens for the four FTP event kinds and maps kPhone to a scratch folder on the host. Tests make
// their calls on a connection from OpenPhone and then read the collected events through Events,
// which first waits for the server to go idle. An accepted request can therefore still fail in its
// event.
constexpr sim::Address kPhone = 0x001122334455ull;
using sim::FtpOp;
using sim::StackEventKind;

class RemoteFs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server object is shared by the tests in this process, so connections and faults from an
    // earlier one are cleared first.
    sim::TheRemoteFileServer().Reset();
    std::filesystem::create_directories(m_dir.Path() / "Photos" / "2024");
    m_dir.Write("Photos/a&b <\"x\">.jpg", "12345");
    m_dir.Write("notes.txt", "hi");
    m_session = m_server->OpenSession([this](const sim::StackEvent& e) {
      std::lock_guard<std::mutex> guard(m_mutex);
      m_events.push_back(e);
    });
    ASSERT_EQ(m_server->Connect(m_session, {}), sim::kStackOk);
    for (auto kind : {StackEventKind::FtpOpenResponse, StackEventKind::FtpCloseResponse,
                      StackEventKind::FtpChangeFolder, StackEventKind::FtpFolderListing})
      ASSERT_EQ(m_server->Listen(m_session, kind, 0), sim::kStackOk);
    sim::TheRemoteFileServer().AddDevice(kPhone, m_dir.Path());
  }
  void TearDown() override {
    sim::TheRemoteFileServer().Reset();
    m_server->CloseSession(m_session);
  }
  std::vector<sim::StackEvent> Events() {
    // Waits before taking the lock, because the callback needs the same mutex to store an event.
    sim::TheRemoteFileServer().WaitIdle();
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_events;
  }
  std::uint32_t OpenPhone() {
    std::uint32_t h = 0;
    // ASSERT_EQ cannot be used in a function that returns a value, so a failed open is reported
    // here and the handle comes back as 0.
    EXPECT_EQ(sim::TheRemoteFileServer().Open(m_session, kPhone, &h), sim::kStackOk);
    return h;
  }

  sim::ScopedStackServer m_server;
  sim_test::ScratchDir m_dir;
  sim::StackSessionId m_session = 0;
  std::mutex m_mutex;
  std::vector<sim::StackEvent> m_events;
};

TEST_F(RemoteFs, ListingEscapesNamesAndHasSizesTimesAndParent) {
  auto& fs = sim::TheRemoteFileServer();
  const std::uint32_t h = OpenPhone();
  ASSERT_NE(h, 0u);
  ASSERT_EQ(fs.ChangeFolder(h, "Photos"), sim::kStackOk);
  ASSERT_EQ(fs.FolderListing(h), sim::kStackOk);
  const auto events = Events();
  // One event each for the open, the folder change and the listing, in the order of the calls.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].kind, StackEventKind::FtpChangeFolder);
  EXPECT_EQ(events[1].status, 0u);
  const std::u16string& doc = events[2].text;
  EXPECT_NE(doc.find(u"<parent-folder/>"), doc.npos);
  EXPECT_NE(doc.find(u"<folder name=\"2024\""), doc.npos);
  // The size is that of the content "12345". The match stops at the opening quote of modified, as
  // the time differs from run to run.
  EXPECT_NE(doc.find(u"<file name=\"a&amp;b &lt;&quot;x&quot;&gt;.jpg\" size=\"5\" modified=\""), doc.npos);
  EXPECT_EQ(fs.CurrentFolder(h), "/Photos");
}

TEST_F(RemoteFs, HandlesAreUniqueAndASecondCloseIsAccepted) {
  auto& fs = sim::TheRemoteFileServer();
  const std::uint32_t a = OpenPhone(), b = OpenPhone();
  EXPECT_NE(a, b);
  EXPECT_EQ(fs.Close(a), sim::kStackOk);
  EXPECT_EQ(fs.Close(a), sim::kStackOk);
  EXPECT_EQ(fs.OpenConnections(), 1u);
  EXPECT_EQ(fs.Close(999), sim::kStackInvalidParameter);
  int closes = 0;
  // Adds 1 for each close response that carries a's handle; both closes are answered, so the sum
  // is 2.
  for (const auto& e : Events()) closes += e.kind == StackEventKind::FtpCloseResponse && e.handle == a;
  EXPECT_EQ(closes, 2);
}

TEST_F(RemoteFs, RefusesNamesThatAreNoPlainComponent) {
  auto& fs = sim::TheRemoteFileServer();
  const std::uint32_t h = OpenPhone();
  // These names are refused by the call itself, while a well-formed but missing folder is accepted
  // and fails in its event with kFtpNotFound.
  for (const char* name : {"..", ".", "a/b", "", "x\\y"})
    EXPECT_EQ(fs.ChangeFolder(h, name), sim::kStackInvalidParameter) << name;
  EXPECT_EQ(fs.ChangeFolder(h, "missing"), sim::kStackOk);
  EXPECT_EQ(Events().back().status, sim::kFtpNotFound);
  std::uint32_t none = 0;
  EXPECT_EQ(fs.Open(m_session, 0x99, &none), sim::kStackDeviceUnknown);
}

TEST_F(RemoteFs, InjectedFaultsChangeTheAnswer) {
  auto& fs = sim::TheRemoteFileServer();
  // The three faults act at different points: answerResult sets the event's status, noAnswer
  // suppresses the event, and requestResult fails the call itself.
  fs.InjectFault("/Photos", FtpOp::ChangeFolder, {.answerResult = sim::kFtpForbidden});
  fs.InjectFault("/", FtpOp::FolderListing, {.noAnswer = true});
  fs.InjectFault("*", FtpOp::Root, {.requestResult = sim::kStackBusy});
  const std::uint32_t h = OpenPhone();
  EXPECT_EQ(fs.ChangeFolder(h, "Photos"), sim::kStackOk);
  EXPECT_EQ(fs.FolderListing(h), sim::kStackOk);
  EXPECT_EQ(fs.Root(h), sim::kStackBusy);
  const auto events = Events();
  ASSERT_EQ(events.size(), 2u);  // open, refused change; the listing never answers
  EXPECT_EQ(events[1].status, sim::kFtpForbidden);
  // The refused change left the connection in "/", which is also why the listing met the fault set
  // for that folder.
  EXPECT_EQ(fs.CurrentFolder(h), "/");
  // The call log also keeps requests that were refused.
  EXPECT_EQ(fs.Calls(FtpOp::Root).at(0).result, sim::kStackBusy);
}

TEST_F(RemoteFs, StackDownDropsEveryConnection) {
  auto& fs = sim::TheRemoteFileServer();
  fs.InjectFault("/", FtpOp::FolderListing, {.stackDown = true});
  const std::uint32_t h = OpenPhone();
  EXPECT_EQ(fs.FolderListing(h), sim::kStackOk);
  // Called for its wait alone: the listing returns kStackOk first, and the stack goes down while
  // the request is processed.
  Events();
  EXPECT_FALSE(m_server->IsRunning());
  EXPECT_EQ(fs.OpenConnections(), 0u);
  EXPECT_EQ(fs.FolderListing(h), sim::kStackNotConnected);
}

TEST(RemoteFsText, Utf8DecodingReplacesMalformedBytes) {
  // The first two bytes form one character, and the lone lead byte at the end becomes a single
  // replacement character.
  EXPECT_EQ(sim::Utf8ToUtf16("\xC3\xA9t\xC3"), u"\u00E9t\uFFFD");
  // Four bytes become one code point above U+FFFF, which takes two UTF-16 units.
  EXPECT_EQ(sim::Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
  // Each byte of the overlong form is replaced on its own, so no slash can appear in the result.
  EXPECT_EQ(sim::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong "/"
}
}  // namespace
