// Named pipes over the server table: one exchange, no server, a reply that does not fit, and
// the process's session.
#include "platform/pipe/pipe.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/kernel/thread.h"

namespace {

// Registers a lambda as the server of a pipe name, calls it through CallNamedPipeA, and asks for
// the session of the running process. TearDown resets the pipe state, so a server left by one test
// does not answer in the next.
class NamedPipesTest : public ::testing::Test {
 protected:
  void TearDown() override { zel::pipe::ResetPipes(); }
};

TEST_F(NamedPipesTest, TheServerOfTheNameAnswersTheRequest) {
  std::vector<BYTE> seen;
  // The lambda writes to a local of this test, so it must not be called after the test has
  // returned.
  zel::pipe::RegisterPipeServer("\\\\.\\pipe\\Echo", [&](const std::vector<BYTE>& request) {
    seen = request;
    return std::vector<BYTE>{9, 8, 7};
  });
  BYTE request[4] = {1, 2, 3, 4};
  BYTE reply[8];
  // The fill shows how far the reply reaches: three bytes are written and the fourth keeps 0xEE.
  std::memset(reply, 0xEE, sizeof reply);
  DWORD read = 0xdeadbeef;
  // The name differs from the registered one in case alone and must still match.
  ASSERT_TRUE(CallNamedPipeA("\\\\.\\PIPE\\echo", request, 4, reply, sizeof reply, &read, NMPWAIT_WAIT_FOREVER));
  EXPECT_EQ(seen, (std::vector<BYTE>{1, 2, 3, 4}));
  EXPECT_EQ(read, 3u);
  EXPECT_EQ(reply[2], 7);
  EXPECT_EQ(reply[3], 0xEE);
  // Two bytes of room: cut, and said so.
  EXPECT_FALSE(CallNamedPipeA("\\\\.\\pipe\\Echo", request, 4, reply, 2, &read, 0));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(read, 2u);
  EXPECT_TRUE(zel::pipe::UnregisterPipeServer("\\\\.\\pipe\\Echo"));
  // A failed lookup leaves the count as it was, unlike the cut reply above, which reports 2.
  read = 0xdeadbeef;
  EXPECT_FALSE(CallNamedPipeA("\\\\.\\pipe\\Echo", request, 4, reply, sizeof reply, &read, 0));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(read, 0xdeadbeefu);
  EXPECT_FALSE(CallNamedPipeA("\\\\.\\pipe\\Echo", nullptr, 4, reply, sizeof reply, &read, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(NamedPipesTest, TheSessionIsThatOfThisProcessOnly) {
  DWORD session = 0xdeadbeef;
  ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
  EXPECT_EQ(session, 1u);
  zel::pipe::SetSessionId(3);
  ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
  EXPECT_EQ(session, 3u);
  session = 0xdeadbeef;
  EXPECT_FALSE(ProcessIdToSessionId(GetCurrentProcessId() + 1, &session));
  EXPECT_EQ(session, 0xdeadbeefu);
}

}  // namespace
