// Pairing through the adapter: the world's requests reaching the registered handler on the
// stack's thread with the answer recorded, refusal when nobody answers, the extended handler's
// answer per method, pairings started here, and the pairing agent's setting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/registry/recorder.h"
#include "platform/registry/registry.h"
#include "stack/ms_auth.h"
#include "tests/stack/ms_test_support.h"

namespace zel::stack::testing {
namespace {
using ::testing::ElementsAre;

// What the caller's handlers saw.
struct Handled {
  int calls = 0;
  std::thread::id thread;
  // Kept as a pointer, so tests may read through it only while the registration still stands.
  MsAuthContext* context = nullptr;
  // Copied by value, as is the device record, so the test can read them after the handler has
  // returned.
  BLUETOOTH_AUTHENTICATION_CALLBACK_PARAMS params{};
  BLUETOOTH_DEVICE_INFO device{};
};
// The handlers are plain function pointers with no test object, so what they see has to go through
// a global.
Handled g_handled;

// Records the request, then accepts it with PIN "1234" whatever the method is. The return value is
// the error code of the response call, cast to int.
int AcceptEx(MsAuthContext* context, PBLUETOOTH_AUTHENTICATION_CALLBACK_PARAMS params) {
  ++g_handled.calls;
  g_handled.thread = std::this_thread::get_id();
  g_handled.context = context;
  g_handled.params = *params;
  BD_ADDR bda;
  // BD_ADDR holds the most significant byte first, while the lowest byte of ullLong is the last
  // one. For 02:5a:11:c0:30:01, i = 0 puts 0x01 in bda[5] and i = 1 puts 0x30 in bda[4].
  for (int i = 0; i < 6; ++i) bda[5 - i] = static_cast<BYTE>(params->deviceInfo.Address.ullLong >> (8 * i));
  return static_cast<int>(MSSendAuthenticationResponseEx(bda, params->authenticationMethod, 0, "1234", 4));
}

// Sends no response, and returns 7 so that a test can recognise this handler's value when it is
// passed through.
int IgnoreEx(MsAuthContext*, PBLUETOOTH_AUTHENTICATION_CALLBACK_PARAMS) {
  ++g_handled.calls;
  return 7;
}

// The legacy handler gets a device record but no method, so it answers with the PIN-only call. Its
// PIN "0000" differs from AcceptEx's "1234", which lets the recorded PIN show which handler
// replied.
int AcceptLegacy(MsAuthContext* context, PBLUETOOTH_DEVICE_INFO device) {
  ++g_handled.calls;
  g_handled.thread = std::this_thread::get_id();
  g_handled.context = context;
  g_handled.device = *device;
  BD_ADDR bda;
  for (int i = 0; i < 6; ++i) bda[5 - i] = static_cast<BYTE>(device->Address.ullLong >> (8 * i));
  return static_cast<int>(MSSendAuthenticationResponse(bda, 0, "0000", 4));
}

// Looks at each exchange from both ends: Raise plays the device asking to pair and returns what
// the world recorded, while Responses lists the calls the adapter made to Windows. g_handled adds
// what the handler saw in between.
class MsAuthTest : public MsStackTest {
 protected:
  void SetUp() override {
    MsStackTest::SetUp();
    // The global outlives a test, so the counts of the previous one must be wiped here.
    g_handled = Handled{};
    // The computer is not paired; with LMP version 3 it pairs by PIN.
    m_world->UpdateDevice(kComputer, [](sim::RemoteDevice& d) { d.version.lmpVersion = 3; });
  }
  void TearDown() override {
    // Ends the registration while the world is still there. With nothing registered the call just
    // returns 0, so tests need not track whether they left one behind.
    MsDeregisterAuthCallback();
    MsStackTest::TearDown();
  }
  // The value is the number to compare and stays 0 where a method has none. The outcome's answer
  // is optional in its own right: it is empty when nobody replied, and present with Accepted()
  // false when the request was refused.
  std::optional<sim::PairingOutcome> Raise(sim::PairingMethod method, std::uint32_t value = 0) {
    auto& desk = m_world->Pairing();
    return desk.Collect(desk.Raise({kComputer, method, value}));
  }
  // The responses the adapter sent, as the Bluetooth API recorded them.
  std::vector<std::string> Responses() {
    // The prefix matches both the plain and the Ex function. Their details differ in form:
    // "authenticated=0 pin=1234" for the plain call, "method=1 negative=0" for the extended one.
    std::vector<std::string> sent;
    for (const auto& c : bluetooth::ApiCalls())
      if (c.function.starts_with("BluetoothSendAuthenticationResponse")) sent.push_back(c.detail);
    return sent;
  }
};

TEST_F(MsAuthTest, AWorldRequestReachesTheRegisteredHandlerElsewhereAndTheAnswerIsRecorded) {
  ASSERT_EQ(MsRegisterAuthCallbackEx(kComputerBda, &AcceptEx), ERROR_SUCCESS);
  const auto outcome = Raise(sim::PairingMethod::NumericComparison, 271828);
  ASSERT_EQ(g_handled.calls, 1);
  // The handler runs on another thread, and the next check ties that thread to the one the world
  // saw handling the request. Handlers must not count on running on the thread that registered
  // them.
  EXPECT_NE(g_handled.thread, std::this_thread::get_id());
  EXPECT_EQ(g_handled.thread, outcome->agentThread);
  ASSERT_NE(g_handled.context, nullptr);
  // A registration made with a handler carries no stored PIN, so the decision is left to the
  // handler.
  EXPECT_EQ(g_handled.context->fPin, 0u);
  EXPECT_EQ(g_handled.context->p_cbEx, &AcceptEx);
  EXPECT_EQ(g_handled.params.deviceInfo.Address.ullLong, kComputer);
  EXPECT_EQ(g_handled.params.authenticationMethod, BLUETOOTH_AUTHENTICATION_METHOD_NUMERIC_COMPARISON);
  EXPECT_EQ(g_handled.params.Numeric_Value, 271828u);
  ASSERT_TRUE(outcome->answer);
  EXPECT_TRUE(outcome->Accepted());
  // Shows that the reply went out through the extended call, not the PIN-only one.
  EXPECT_TRUE(outcome->answer->extendedResponse);
  EXPECT_TRUE(m_world->Device(kComputer)->paired);
}

TEST_F(MsAuthTest, TheLegacyHandlerAnswersWithAPinThatTheWorldRecords) {
  ASSERT_EQ(MsRegisterAuthCallback(kComputerBda, &AcceptLegacy), ERROR_SUCCESS);
  const auto outcome = Raise(sim::PairingMethod::Legacy);
  ASSERT_EQ(g_handled.calls, 1);
  EXPECT_NE(g_handled.thread, std::this_thread::get_id());
  EXPECT_EQ(g_handled.device.Address.ullLong, kComputer);
  EXPECT_EQ(g_handled.context->p_cb, &AcceptLegacy);
  ASSERT_TRUE(outcome->answer);
  EXPECT_TRUE(outcome->Accepted());
  EXPECT_EQ(outcome->answer->pin, "0000");
  // An accepted legacy request leaves the device record marked authenticated; the refused one in
  // the next test leaves it unmarked.
  EXPECT_TRUE(outcome->answer->deviceRecordAuthenticated);
}

TEST_F(MsAuthTest, WithNoHandlerARequestIsRefusedNotAccepted) {
  // A null handler still registers. The adapter then answers by itself with a refusal, which
  // differs from having no registration at all, where no answer is given.
  ASSERT_EQ(MsRegisterAuthCallbackEx(kComputerBda, nullptr), ERROR_SUCCESS);
  for (auto method : {sim::PairingMethod::Legacy, sim::PairingMethod::NumericComparison}) {
    const auto outcome = Raise(method);
    ASSERT_TRUE(outcome->answer) << static_cast<int>(method);
    EXPECT_FALSE(outcome->Accepted());
  }
  // Repeats the check for the legacy registration, which has a callback of its own.
  ASSERT_EQ(MsRegisterAuthCallback(kComputerBda, nullptr), ERROR_SUCCESS);
  auto outcome = Raise(sim::PairingMethod::Legacy);
  ASSERT_TRUE(outcome->answer);
  EXPECT_FALSE(outcome->Accepted());
  EXPECT_FALSE(outcome->answer->deviceRecordAuthenticated);
  MsDeregisterAuthCallback();
  // After deregistering, the same request gets no answer, and the device stays unpaired after all
  // of these requests.
  outcome = Raise(sim::PairingMethod::Legacy);
  EXPECT_FALSE(outcome->answer) << "nobody registered: nobody answers";
  EXPECT_FALSE(m_world->Device(kComputer)->paired);
}

TEST_F(MsAuthTest, TheExtendedHandlerAnswersEachMethodAsItShould) {
  ASSERT_TRUE(MsStackLoaded());  // the handler runs only for registrations, made once loaded
  // Calls MsAuthExCallback directly with a hand-made context. A legacy request is accepted with a
  // stored PIN and refused without one; numeric comparison is refused even with a PIN; the two
  // passkey methods send nothing and return 1. With both a PIN and a handler, a legacy request
  // uses the PIN: the result is 1, not IgnoreEx's 7. MSAuthenticateDeviceEx prefers the handler
  // when it is given both.
  const struct {
    BLUETOOTH_AUTHENTICATION_METHOD method;
    bool pin;
    bool callback;
    BOOL result;
    std::vector<std::string> sent;
  } cases[] = {
      {BLUETOOTH_AUTHENTICATION_METHOD_LEGACY, true, false, 1, {"02:5a:11:c0:30:01 method=1 negative=0"}},
      {BLUETOOTH_AUTHENTICATION_METHOD_LEGACY, false, false, 0, {"02:5a:11:c0:30:01 method=1 negative=1"}},
      {BLUETOOTH_AUTHENTICATION_METHOD_NUMERIC_COMPARISON, false, false, 0, {"02:5a:11:c0:30:01 method=3 negative=1"}},
      {BLUETOOTH_AUTHENTICATION_METHOD_NUMERIC_COMPARISON, true, false, 0, {"02:5a:11:c0:30:01 method=3 negative=1"}},
      {BLUETOOTH_AUTHENTICATION_METHOD_PASSKEY_NOTIFICATION, false, false, 1, {}},
      {BLUETOOTH_AUTHENTICATION_METHOD_PASSKEY, false, false, 1, {}},
      {BLUETOOTH_AUTHENTICATION_METHOD_LEGACY, true, true, 1, {"02:5a:11:c0:30:01 method=1 negative=0"}},
      {BLUETOOTH_AUTHENTICATION_METHOD_NUMERIC_COMPARISON, false, true, 7, {}},
  };
  for (const auto& c : cases) {
    MsAuthContext context;
    if (c.pin) {
      context.fPin = 1;
      // The PIN is stored as four bytes without a terminator, so pinLength has to be set along
      // with it.
      std::memcpy(context.pin, "9876", 4);
      context.pinLength = 4;
    }
    if (c.callback) context.p_cbEx = &IgnoreEx;
    BLUETOOTH_AUTHENTICATION_CALLBACK_PARAMS params{};
    params.deviceInfo.dwSize = sizeof params.deviceInfo;
    params.deviceInfo.Address.ullLong = kComputer;
    params.authenticationMethod = c.method;
    // Cleared for each row so that Responses() holds only what this one call sent.
    bluetooth::ClearApiCalls();
    EXPECT_EQ(MsAuthExCallback(&context, &params), c.result) << c.method << c.pin << c.callback;
    EXPECT_EQ(Responses(), c.sent) << c.method << c.pin << c.callback;
  }
  // Null arguments give 0, the same result as a refusal.
  EXPECT_EQ(MsAuthExCallback(nullptr, nullptr), 0);
  EXPECT_EQ(MsAuthCallback(nullptr, nullptr), 0);
}

TEST_F(MsAuthTest, APairingStartedHereUsesTheHandlerOverThePinAndCutsThePinTo16) {
  // Both given: the handler is asked, the PIN is not sent.
  EXPECT_EQ(MSAuthenticateDeviceEx(kComputerBda, nullptr, "1111", 4, &AcceptEx), ERROR_SUCCESS);
  EXPECT_EQ(g_handled.calls, 1);
  auto outcomes = m_world->Pairing().Outcomes();
  ASSERT_EQ(outcomes.size(), 1u);
  // "1234" comes from AcceptEx; the caller's own "1111" would show here if the PIN had been used.
  EXPECT_EQ(outcomes[0].answer->pin, "1234");
  EXPECT_TRUE(m_world->Device(kComputer)->paired);

  // The first pairing left the device paired, so it is put back to unpaired before pairing again.
  // Outcomes pile up, which is why the second pairing is read at index 1.
  m_world->UpdateDevice(kComputer, [](sim::RemoteDevice& d) { d.paired = d.remembered = false; });
  EXPECT_EQ(MSAuthenticateDeviceEx(kComputerBda, nullptr, "12345678901234567890", 20, nullptr), ERROR_SUCCESS);
  outcomes = m_world->Pairing().Outcomes();
  ASSERT_EQ(outcomes.size(), 2u);
  // Twenty digits go in and the first sixteen come out, sixteen bytes being the longest PIN
  // Bluetooth allows.
  EXPECT_EQ(outcomes[1].answer->pin, "1234567890123456");
  const auto calls = bluetooth::ApiCalls();
  EXPECT_EQ(calls.back().function, "BluetoothUnregisterAuthentication") << "the pairing's own handler is ended";
}

TEST_F(MsAuthTest, AFailedRegistrationMeansNoPairing) {
  // The pairing needs its own registration to be able to answer. When that fails, its error code
  // is returned and the authenticate call is not made.
  m_world->SetFault("bluetooth.registerForAuthentication.result", std::int64_t{ERROR_NOT_ENOUGH_MEMORY});
  EXPECT_EQ(MSAuthenticateDeviceEx(kComputerBda, nullptr, "1111", 4, nullptr), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_TRUE(m_world->Pairing().Outcomes().empty());
  for (const auto& c : bluetooth::ApiCalls()) EXPECT_NE(c.function, "BluetoothAuthenticateDeviceEx");
  // With neither a PIN nor a handler there is nothing to answer with, so the call fails; an
  // address Windows does not know gives ERROR_NOT_FOUND.
  EXPECT_EQ(MSAuthenticateDeviceEx(kComputerBda, nullptr, nullptr, 4, nullptr), ERROR_GEN_FAILURE);
  EXPECT_EQ(MSAuthenticateDeviceEx(kUnknownBda, nullptr, "1111", 4, nullptr), ERROR_NOT_FOUND);
}

TEST_F(MsAuthTest, OnWindowsXpThePinGoesToTheOlderCallCutTo16) {
  sim::PlatformSwitches xp;
  xp.osMajor = 5;
  xp.osMinor = 1;
  // Without these four entry points the library still loads, but only the older calls can be used.
  xp.missingBluetoothExports = {"BluetoothIsVersionAvailable", "BluetoothAuthenticateDeviceEx",
                                "BluetoothRegisterForAuthenticationEx", "BluetoothSendAuthenticationResponseEx"};
  Install(xp);
  EXPECT_EQ(MSIsSSPSupported(), 0);
  EXPECT_EQ(MSAuthenticateDevice(kComputerBda, nullptr, "12345678901234567890", 20), ERROR_SUCCESS);
  EXPECT_EQ(m_world->Pairing().Outcomes().at(0).answer->pin, "1234567890123456");
  // The recorded length shows that the PIN was already cut when it reached Windows, rather than
  // being shortened by the world.
  bool sawLength = false;
  for (const auto& c : bluetooth::ApiCalls())
    if (c.function == "BluetoothAuthenticateDevice") sawLength = c.detail.ends_with("length=16");
  EXPECT_TRUE(sawLength);
  // The extended calls do not fall back to the older ones when their entry points are absent; they
  // fail, and the caller has to choose the older call.
  EXPECT_EQ(MSSendAuthenticationResponseEx(kComputerBda, BLUETOOTH_AUTHENTICATION_METHOD_LEGACY, 0, "1", 1),
            ERROR_GEN_FAILURE);
  EXPECT_EQ(MsRegisterAuthCallbackEx(kComputerBda, &AcceptEx), ERROR_GEN_FAILURE);
}

TEST_F(MsAuthTest, ResponsesNeedAPinAndTheStack) {
  bluetooth::ClearApiCalls();
  EXPECT_EQ(MSSendAuthenticationResponse(kComputerBda, 0, nullptr, 4), ERROR_INVALID_DATA);
  EXPECT_TRUE(Responses().empty()) << "a null PIN does not reach Windows";
  // The 1 refuses, which Windows sees as authenticated=0, yet the PIN is still passed along. The
  // error is the Bluetooth API's own answer, handed back unchanged.
  EXPECT_EQ(MSSendAuthenticationResponse(kComputerBda, 1, "1234", 4), ERROR_CANCELLED) << "no request is waiting";
  EXPECT_THAT(Responses(), ElementsAre("02:5a:11:c0:30:01 authenticated=0 pin=1234"));
  sim::PlatformSwitches none;
  // With neither library present the stack cannot load, so each call below that returns an error
  // code gives ERROR_GEN_FAILURE. Deregistering returns 0 instead, as it does when nothing is
  // registered.
  none.bthpropsLibrary = none.irpropsLibrary = false;
  Install(none);
  EXPECT_EQ(MSSendAuthenticationResponse(kComputerBda, 0, "1234", 4), ERROR_GEN_FAILURE);
  EXPECT_EQ(MSSendAuthenticationResponseEx(kComputerBda, BLUETOOTH_AUTHENTICATION_METHOD_LEGACY, 0, "1", 1),
            ERROR_GEN_FAILURE);
  EXPECT_EQ(MSAuthenticateDevice(kComputerBda, nullptr, "1234", 4), ERROR_GEN_FAILURE);
  EXPECT_EQ(MsRegisterAuthCallback(kComputerBda, &AcceptLegacy), ERROR_GEN_FAILURE);
  EXPECT_EQ(MsDeregisterAuthCallback(), 0u);
}

TEST_F(MsAuthTest, ASecondRegistrationEndsTheFirst) {
  ASSERT_EQ(MsRegisterAuthCallbackEx(kComputerBda, &IgnoreEx), ERROR_SUCCESS);
  // Cleared after the first registration, so an unregister call found below can only come from the
  // second one.
  bluetooth::ClearApiCalls();
  ASSERT_EQ(MsRegisterAuthCallbackEx(kComputerBda, &AcceptEx), ERROR_SUCCESS);
  const auto calls = bluetooth::ApiCalls();
  bool ended = false;
  for (const auto& c : calls) ended = ended || c.function == "BluetoothUnregisterAuthentication";
  EXPECT_TRUE(ended);
  const auto outcome = Raise(sim::PairingMethod::NumericComparison);
  EXPECT_EQ(g_handled.calls, 1);
  // IgnoreEx sends no response, so an accepted outcome can only be AcceptEx's work.
  EXPECT_TRUE(outcome->Accepted()) << "only the newer handler hears it";
  // TRUE means a registration was ended; the repeat finds none and returns 0.
  EXPECT_EQ(MsDeregisterAuthCallback(), static_cast<DWORD>(TRUE));
  EXPECT_EQ(MsDeregisterAuthCallback(), 0u);
}

TEST_F(MsAuthTest, TheAgentSettingIsWrittenWithTheViewTheProcessNeeds) {
  MSAcceptIncomingAuthenticationRequests(TRUE);
  sim::PlatformSwitches wow64;
  wow64.wow64 = true;
  Install(wow64);
  // The second write runs as a 32-bit process on 64-bit Windows and must replace the TRUE written
  // before.
  MSAcceptIncomingAuthenticationRequests(FALSE);
  std::vector<REGSAM> access;
  for (const auto& c : m_registry.Calls())
    if (c.call == registry::RegCall::CreateKey) access.push_back(c.access);
  // 0xF003F is KEY_ALL_ACCESS. The second mask adds 0x100, KEY_WOW64_64KEY, so that a 32-bit
  // process opens the 64-bit view of the key.
  EXPECT_THAT(access, ElementsAre(0xF003Fu, 0xF013Fu));
  // Starts at 7, so the 0 checked below must have been read from the registry.
  DWORD value = 7, size = sizeof value;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\Microsoft\\BluetoothAuthenticationAgent",
                         u"AcceptIncomingRequests", RRF_RT_REG_DWORD, nullptr, &value, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 0u);
}

}  // namespace
}  // namespace zel::stack::testing
