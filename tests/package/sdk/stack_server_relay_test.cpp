// The stack server going down and coming back: the registered messages reach the windows that
// wait for them, objects hear it through their stack state callback, and only the objects
// that asked to reconnect get their connection (and callbacks) back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/window/injection.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "tests/package/sdk/sdk_test_world.h"

namespace zel::package::sdk::test {
namespace {
using ::testing::ElementsAre;

// Takes a simulated stack server down and up again and records the news on its two routes, window
// messages and callbacks of the API objects. The window procedure gathers messages in this global
// list, which outlives a test and is therefore cleared in SetUp; it is filled while the test pumps
// messages. Callbacks append to a StackStates, which the test reads after WaitIdle.
std::vector<UINT> g_received;  // the test thread's window procedure only

LRESULT RecordWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Creating a window already sends it ordinary messages; the filter keeps them out, so
  // ElementsAre can demand an exact list. Everything still goes on to DefWindowProcW, which window
  // creation relies on.
  if (msg >= kFirstRegisteredMessage) g_received.push_back(msg);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// One listener's record, handed to the SDK as the callback's user data. The mutex allows the
// callback to run on another thread than the test, and the object must outlive its registration.
struct StackStates {
  std::mutex mutex;
  std::vector<DWORD> states;
};
void OnStackState(void* ud, DWORD state) {
  auto& s = *static_cast<StackStates*>(ud);
  std::lock_guard<std::mutex> lock(s.mutex);
  s.states.push_back(state);
}

class RelayTest : public SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    g_received.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordWindowMessage;
    wc.lpszClassName = u"SdkRelayTestWindow";
    RegisterClassW(&wc);
    m_window = CreateWindowExW(0, u"SdkRelayTestWindow", u"waits for the stack server", WS_OVERLAPPEDWINDOW,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(m_window, nullptr);
  }
  // A window left over from one test could record the next test's messages too, and the exact
  // lists would no longer match.
  void TearDown() override { zel::window::DestroyWindowsOfCurrentThread(); }

  HWND m_window = nullptr;
};

TEST_F(RelayTest, DownAndResumeReachTheWindowsAsRegisteredMessages) {
  InstallStackServerRelay();
  m_server->GoDown();
  // Pumping after each step delivers that step's message before the next one starts, which fixes
  // the order checked below.
  zel::window::PumpMessages();
  m_server->Resume();
  zel::window::PumpMessages();
  EXPECT_THAT(g_received, ElementsAre(RegisterWindowMessageW(u"WM_Stackserver_Down"),
                                      RegisterWindowMessageW(u"WM_Stackserver_Resume")));
}

TEST_F(RelayTest, ObjectConstructionInstallsTheRelay) {
  // Constructing the object is the whole action under test; nothing is called on it.
  COrvAPI api;  // a host that never called InstallStackServerRelay itself
  m_server->GoDown();
  zel::window::PumpMessages();
  EXPECT_THAT(g_received, ElementsAre(RegisterWindowMessageW(u"WM_Stackserver_Down")));
}

TEST_F(RelayTest, ReconnectingObjectRecoversItsConnectionAndCallbacks) {
  auto keeps = Connected();  // TRUE: reconnect
  COrvAPI drops;
  // The first argument is FALSE here, which makes this object the counterpart that stays
  // disconnected after the resume.
  ASSERT_EQ(drops.ConnectToServer(FALSE, 60, FALSE, FALSE), ORV_SUCCESS);
  StackStates heard, heardByDropped;
  ASSERT_EQ(keeps->SetOnStackStateChangedCallback(OnStackState, &heard), ORV_SUCCESS);
  ASSERT_EQ(drops.SetOnStackStateChangedCallback(OnStackState, &heardByDropped), ORV_SUCCESS);

  m_server->GoDown();
  DWORD state = 0;
  // Even the reconnecting object is refused while the server is down; its connection returns with
  // Resume, without another ConnectToServer.
  EXPECT_EQ(keeps->GapGetApplicationState(m_phone.data(), ServiceGuid(0x1112), "", &state), ORV_ERROR_NOT_CONNECTED);
  // The loop also passes when no session is listed; what it rules out is one still marked
  // connected.
  for (const auto& session : m_server->Sessions()) EXPECT_FALSE(session.connected);
  m_server->Resume();
  EXPECT_EQ(keeps->GapGetApplicationState(m_phone.data(), ServiceGuid(0x1112), "", &state), ORV_SUCCESS);
  EXPECT_EQ(drops.GapGetApplicationState(m_phone.data(), ServiceGuid(0x1112), "", &state), ORV_ERROR_NOT_CONNECTED);
  EXPECT_EQ(drops.ConnectToServer(TRUE, 60, FALSE, FALSE), ORV_SUCCESS);  // a new connection works
  // Callbacks may still be on their way, and the vectors are read below without their mutex, so
  // the server must be idle first.
  m_server->WaitIdle();
  EXPECT_THAT(heard.states, ElementsAre(ORV_STACK_STATE_DOWN, ORV_STACK_STATE_UP));
  // Both objects hear the server go down, but the dropped one hears no UP, not even after
  // connecting anew.
  EXPECT_THAT(heardByDropped.states, ElementsAre(ORV_STACK_STATE_DOWN));
  // The two StackStates are declared after the API objects and so are destroyed first; clearing
  // the callbacks leaves no pointer to them behind.
  keeps->ClearAllCallbacks();
  drops.ClearAllCallbacks();
}

}  // namespace
}  // namespace zel::package::sdk::test
