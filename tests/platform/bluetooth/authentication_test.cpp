// Authentication: which registration hears a world's pairing request and on which thread, the
// responses and what the world records of them, and pairings this machine starts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <thread>

#include "platform/base/win_error.h"
#include "platform/ui/scripted_presenter.h"
#include "tests/platform/bluetooth/bluetooth_test_support.h"

namespace zel::bluetooth::testing {
namespace {

// What a handler saw, and how it answers.
struct Heard {
  // Counted after the answer has run, so a count of 1 means that the handler's response calls are
  // finished too. It is atomic because the handler runs on another thread than the test body.
  std::atomic<int> calls{0};
  std::thread::id thread;
  BLUETOOTH_AUTHENTICATION_CALLBACK_PARAMS params{};
  BLUETOOTH_DEVICE_INFO device{};
  // May be left empty. It runs inside the callback, while the request is still open, so responses
  // sent from it can reach that request.
  std::function<void(Heard&)> answer;
};

// Extended callback: pvParam is the Heard given at registration. The request is copied into it
// before the answer runs, so the answer and the later checks read the same copy.
BOOL HearEx(LPVOID pvParam, PBLUETOOTH_AUTHENTICATION_CALLBACK_PARAMS params) {
  auto* heard = static_cast<Heard*>(pvParam);
  heard->thread = std::this_thread::get_id();
  heard->params = *params;
  if (heard->answer) heard->answer(*heard);
  ++heard->calls;
  return TRUE;
}

// Legacy callback, with the same order of steps as HearEx. The answer may change the copied record
// and send that copy back, since the legacy response carries its verdict in fAuthenticated.
BOOL HearLegacy(LPVOID pvParam, PBLUETOOTH_DEVICE_INFO device) {
  auto* heard = static_cast<Heard*>(pvParam);
  heard->thread = std::this_thread::get_id();
  heard->device = *device;
  if (heard->answer) heard->answer(*heard);
  ++heard->calls;
  return TRUE;
}

// Everything but address and method stays zero, so negativeResponse is 0 and the response accepts.
// That is enough for numeric comparison; a legacy response also needs a PIN and its length, or it
// is refused with ERROR_INVALID_PARAMETER.
BLUETOOTH_AUTHENTICATE_RESPONSE Response(sim::Address address, BLUETOOTH_AUTHENTICATION_METHOD method) {
  BLUETOOTH_AUTHENTICATE_RESPONSE r{};
  r.bthAddressRemote.ullLong = address;
  r.authMethod = method;
  return r;
}

class AuthenticationTest : public BluetoothPlatformTest {
 protected:
  void SetUp() override {
    BluetoothPlatformTest::SetUp();
    m_world->UpdateDevice(kComputer, [](sim::RemoteDevice& d) { d.version.lmpVersion = 3; });  // PIN only
  }
  // Unregisters whatever the test left in m_registrations. A test that unregisters a handle itself
  // has to clear the list, or the same handle would be given up twice.
  void TearDown() override {
    for (HANDLE h : m_registrations) BluetoothUnregisterAuthentication(h);
  }
  // A null device hears requests from any device, while a record limits the registration to its
  // address. The handle is kept for TearDown, and heard must outlive the registration because the
  // callback writes to it.
  HANDLE RegisterEx(Heard* heard, const BLUETOOTH_DEVICE_INFO* device) {
    HANDLE h = nullptr;
    EXPECT_EQ(BluetoothRegisterForAuthenticationEx(device, &h, &HearEx, heard), ERROR_SUCCESS);
    m_registrations.push_back(h);
    return h;
  }
  HANDLE RegisterLegacy(Heard* heard, const BLUETOOTH_DEVICE_INFO* device) {
    HANDLE h = nullptr;
    EXPECT_EQ(BluetoothRegisterForAuthentication(device, &h, &HearLegacy, heard), ERROR_SUCCESS);
    m_registrations.push_back(h);
    return h;
  }
  // Raises a request and collects its outcome in one step, so the handler has already run when the
  // checks follow. It doesn't suit a handler that waits for the test to go on, because the test
  // would be held here. The value matters to methods that show a number.
  std::optional<sim::PairingOutcome> Raise(sim::Address address, sim::PairingMethod method, std::uint32_t value = 0) {
    auto& desk = m_world->Pairing();
    return desk.Collect(desk.Raise({address, method, value}));
  }
  std::vector<HANDLE> m_registrations;
};

TEST_F(AuthenticationTest, AWorldRequestReachesTheExtendedHandlerOnTheStacksThread) {
  Heard heard;
  heard.answer = [](Heard& h) {
    // Echoes the address and method of the request, the two things by which a response is matched
    // to it.
    auto r = Response(h.params.deviceInfo.Address.ullLong, h.params.authenticationMethod);
    EXPECT_EQ(BluetoothSendAuthenticationResponseEx(nullptr, &r), ERROR_SUCCESS);
  };
  const BLUETOOTH_DEVICE_INFO computer = DeviceRecord(kComputer);
  RegisterEx(&heard, &computer);
  // The number travels from the world's request to Numeric_Value in the callback's parameters,
  // where it is compared below.
  const auto outcome = Raise(kComputer, sim::PairingMethod::NumericComparison, 654321);
  EXPECT_EQ(heard.calls, 1);
  EXPECT_NE(heard.thread, std::this_thread::get_id());
  EXPECT_EQ(heard.thread, outcome->agentThread);
  EXPECT_EQ(heard.params.deviceInfo.dwSize, sizeof(BLUETOOTH_DEVICE_INFO));
  EXPECT_EQ(heard.params.deviceInfo.Address.ullLong, kComputer);
  EXPECT_EQ(std::u16string(heard.params.deviceInfo.szName), u"Meeting room PC");
  EXPECT_EQ(heard.params.authenticationMethod, BLUETOOTH_AUTHENTICATION_METHOD_NUMERIC_COMPARISON);
  EXPECT_EQ(heard.params.ioCapability, BLUETOOTH_IO_CAPABILITY_DISPLAYYESNO);
  EXPECT_EQ(heard.params.authenticationRequirements, MITMProtectionRequiredGeneralBonding);
  EXPECT_EQ(heard.params.Numeric_Value, 654321u);
  // Stops the test here if there was no answer, since the next lines dereference it.
  ASSERT_TRUE(outcome->answer);
  EXPECT_TRUE(outcome->Accepted());
  EXPECT_TRUE(outcome->answer->extendedResponse);
  EXPECT_TRUE(m_world->Device(kComputer)->paired);
  // Another device's request is not this registration's.
  Raise(kHeadset, sim::PairingMethod::NumericComparison);
  EXPECT_EQ(heard.calls, 1);
}

TEST_F(AuthenticationTest, TheLegacyFormHearsOnlyPinRequestsAndItsRecordFlagCarriesTheAnswer) {
  // Acceptance needs both a set flag and a PIN that isn't empty. With FALSE and "1234" the flag
  // refuses; with TRUE and a null or empty PIN the missing PIN refuses. The sending call reports
  // ERROR_SUCCESS in all four cases, because a refusal is a valid answer.
  const struct {
    BOOL authenticated;
    const char16_t* pin;
    bool accepted;
  } cases[] = {{TRUE, u"1234", true}, {FALSE, u"1234", false}, {TRUE, nullptr, false}, {TRUE, u"", false}};
  for (const auto& c : cases) {
    // The first case leaves the computer paired, which would spoil the check of the paired state
    // in the refused cases.
    m_world->UpdateDevice(kComputer, [](sim::RemoteDevice& d) { d.paired = d.remembered = false; });
    Heard heard;
    heard.answer = [&](Heard& h) {
      h.device.fAuthenticated = c.authenticated;
      EXPECT_EQ(BluetoothSendAuthenticationResponse(nullptr, &h.device, c.pin), ERROR_SUCCESS);
    };
    HANDLE registration = RegisterLegacy(&heard, nullptr);
    const auto outcome = Raise(kComputer, sim::PairingMethod::Legacy);
    EXPECT_EQ(heard.calls, 1);
    ASSERT_TRUE(outcome->answer);
    EXPECT_EQ(outcome->Accepted(), c.accepted);
    // The PIN is recorded even when the flag refuses: the second case yields "1234" though it
    // isn't accepted. Null and empty both become an empty string.
    EXPECT_EQ(outcome->answer->pin, c.pin && c.pin[0] ? "1234" : "");
    EXPECT_EQ(m_world->Device(kComputer)->paired, c.accepted);
    Raise(kComputer, sim::PairingMethod::NumericComparison);
    EXPECT_EQ(heard.calls, 1) << "the legacy form does not hear other methods";
    // Heard lives for one pass of the loop, so its registration has to end within the same pass.
    // The list is cleared afterwards to keep TearDown from using the handle again.
    EXPECT_TRUE(BluetoothUnregisterAuthentication(registration));
    m_registrations.clear();
  }
}

TEST_F(AuthenticationTest, WithoutARegistrationARequestGoesUnansweredAndResponsesFindNothing) {
  const auto outcome = Raise(kComputer, sim::PairingMethod::Legacy);
  EXPECT_FALSE(outcome->answer);
  EXPECT_FALSE(m_world->Device(kComputer)->paired);
  BLUETOOTH_DEVICE_INFO computer = DeviceRecord(kComputer);
  // The flag and the PIN are both valid here, so ERROR_CANCELLED comes from there being no open
  // request and not from the arguments.
  computer.fAuthenticated = TRUE;
  EXPECT_EQ(BluetoothSendAuthenticationResponse(nullptr, &computer, u"0000"), ERROR_CANCELLED);
  auto r = Response(kComputer, BLUETOOTH_AUTHENTICATION_METHOD_LEGACY);
  // The PIN field is a byte array with a separate length, so four bytes are copied without a
  // terminator and the length is set to 4.
  std::memcpy(r.pinInfo.pin, "0000", 4);
  r.pinInfo.pinLength = 4;
  EXPECT_EQ(BluetoothSendAuthenticationResponseEx(nullptr, &r), ERROR_CANCELLED);
}

TEST_F(AuthenticationTest, ResponsesMustFitTheRequestBeingHeard) {
  Heard heard;
  std::vector<DWORD> results;
  // Sends six responses during one request. The first four are malformed and leave the request
  // open, the fifth settles it, and the sixth finds nothing left to answer.
  heard.answer = [&](Heard& h) {
    const sim::Address a = h.params.deviceInfo.Address.ullLong;
    auto wrongMethod = Response(a, BLUETOOTH_AUTHENTICATION_METHOD_NUMERIC_COMPARISON);
    results.push_back(BluetoothSendAuthenticationResponseEx(nullptr, &wrongMethod));
    auto noPin = Response(a, BLUETOOTH_AUTHENTICATION_METHOD_LEGACY);
    results.push_back(BluetoothSendAuthenticationResponseEx(nullptr, &noPin));
    auto longPin = Response(a, BLUETOOTH_AUTHENTICATION_METHOD_LEGACY);
    // A Bluetooth PIN has at most 16 bytes, so 17 is the smallest length that is too long. The
    // legacy call below gets a PIN of 17 characters for the same reason.
    longPin.pinInfo.pinLength = 17;
    results.push_back(BluetoothSendAuthenticationResponseEx(nullptr, &longPin));
    BLUETOOTH_DEVICE_INFO legacy = DeviceRecord(a);
    legacy.fAuthenticated = TRUE;
    results.push_back(BluetoothSendAuthenticationResponse(nullptr, &legacy, u"12345678901234567"));
    auto good = Response(a, BLUETOOTH_AUTHENTICATION_METHOD_LEGACY);
    std::memcpy(good.pinInfo.pin, "4321", 4);
    good.pinInfo.pinLength = 4;
    results.push_back(BluetoothSendAuthenticationResponseEx(nullptr, &good));
    results.push_back(BluetoothSendAuthenticationResponseEx(nullptr, &good));
  };
  RegisterEx(&heard, nullptr);
  const auto outcome = Raise(kComputer, sim::PairingMethod::Legacy);
  // The order of the results matters: ERROR_SUCCESS in fifth place shows that the refused
  // responses before it did not use up the request.
  EXPECT_EQ(results, (std::vector<DWORD>{ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER,
                                         ERROR_INVALID_PARAMETER, ERROR_SUCCESS, ERROR_CANCELLED}));
  ASSERT_TRUE(outcome->answer);
  EXPECT_EQ(outcome->answer->pin, "4321");
}

TEST_F(AuthenticationTest, UnregisteringWaitsForAHandlerStillRunning) {
  std::promise<void> entered, release;
  auto released = release.get_future().share();
  std::atomic<bool> returned{false};
  Heard heard;
  // Tells the test that the handler is running, then holds it until the release. The flag is set
  // as the last step, so it is true only once the wait is over.
  heard.answer = [&](Heard&) {
    entered.set_value();
    released.wait();
    returned = true;
  };
  HANDLE registration = RegisterEx(&heard, nullptr);
  m_registrations.clear();
  auto& desk = m_world->Pairing();
  // Raised on the desk directly: the fixture's Raise would also collect the outcome, while the
  // handler waits for a release that comes further down.
  const auto ticket = desk.Raise({kComputer, sim::PairingMethod::NumericComparison, 0});
  // Without this wait, unregistering could come before the handler has started, and there would be
  // nothing to wait for.
  entered.get_future().wait();
  // The release must come from a second thread, because this one is blocked inside the unregister
  // call until the handler returns.
  std::thread releaser([&] { release.set_value(); });
  EXPECT_TRUE(BluetoothUnregisterAuthentication(registration));
  EXPECT_TRUE(returned);
  releaser.join();
  desk.Collect(ticket);
  // The handle was used up by the first call, so a second one fails and sets the last error.
  EXPECT_FALSE(BluetoothUnregisterAuthentication(registration));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(AuthenticationTest, RegistrationChecksItsArgumentsAndAFaultCanRefuseIt) {
  HANDLE h = nullptr;
  Heard heard;
  // The first call lacks the callback and the second lacks the place for the handle. Each is
  // refused although its other arguments are valid.
  EXPECT_EQ(BluetoothRegisterForAuthenticationEx(nullptr, &h, nullptr, &heard), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(BluetoothRegisterForAuthenticationEx(nullptr, nullptr, &HearEx, &heard), ERROR_INVALID_PARAMETER);
  BLUETOOTH_DEVICE_INFO wrong = DeviceRecord(kComputer);
  wrong.dwSize = 100;
  EXPECT_EQ(BluetoothRegisterForAuthentication(&wrong, &h, &HearLegacy, &heard), ERROR_REVISION_MISMATCH);
  // The arguments of the next call are valid, so the error it returns can come only from the
  // fault.
  m_world->SetFault("bluetooth.registerForAuthentication.result", std::int64_t{ERROR_NOT_ENOUGH_MEMORY});
  EXPECT_EQ(BluetoothRegisterForAuthenticationEx(nullptr, &h, &HearEx, &heard), ERROR_NOT_ENOUGH_MEMORY);
}

// Adds a scripted presenter to the authentication fixture, so that a test can choose the user's
// button in advance and check afterwards whether anything was shown.
class PairingStartedHereTest : public AuthenticationTest {
 protected:
  std::shared_ptr<ui::ScriptedPresenter> m_presenter = std::make_shared<ui::ScriptedPresenter>();
  // Built from m_presenter, so it has to be declared after it: members are initialised in the
  // order of their declaration.
  ui::ScopedPresenter m_scope{m_presenter};
};

TEST_F(PairingStartedHereTest, APinPairsWithoutAskingAnyone) {
  BLUETOOTH_DEVICE_INFO computer = DeviceRecord(kComputer);
  WCHAR pin[] = u"2468";
  // The length counts the PIN's characters without the terminator, hence 4 for "2468". On success
  // the caller's record is updated too, as the next check shows.
  ASSERT_EQ(BluetoothAuthenticateDevice(nullptr, nullptr, &computer, pin, 4), ERROR_SUCCESS);
  EXPECT_TRUE(computer.fAuthenticated);
  EXPECT_TRUE(m_world->Device(kComputer)->paired);
  const auto outcomes = m_world->Pairing().Outcomes();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].request.method, sim::PairingMethod::Legacy);
  EXPECT_EQ(outcomes[0].answer->pin, "2468");
  EXPECT_TRUE(m_presenter->Shown().empty());
  // The device is paired by now, and a second attempt reports that with ERROR_NO_MORE_ITEMS.
  EXPECT_EQ(BluetoothAuthenticateDevice(nullptr, nullptr, &computer, pin, 4), ERROR_NO_MORE_ITEMS);
}

TEST_F(PairingStartedHereTest, TheExtendedFormAsksTheRegistrationByTheDevicesMethod) {
  // The device's LMP version selects the method: 3 leads to a PIN request and 4 to numeric
  // comparison.
  const struct {
    std::uint8_t lmpVersion;
    sim::PairingMethod method;
  } cases[] = {{3, sim::PairingMethod::Legacy}, {4, sim::PairingMethod::NumericComparison}};
  for (const auto& c : cases) {
    m_world->UpdateDevice(kComputer, [&](sim::RemoteDevice& d) {
      d.paired = d.remembered = false;
      d.version.lmpVersion = c.lmpVersion;
    });
    Heard heard;
    heard.answer = [](Heard& h) {
      auto r = Response(h.params.deviceInfo.Address.ullLong, h.params.authenticationMethod);
      // Marks the response as a refusal. It needs no PIN even for the legacy method, and the
      // starting call then returns ERROR_NOT_AUTHENTICATED.
      r.negativeResponse = 1;
      BluetoothSendAuthenticationResponseEx(nullptr, &r);
    };
    BLUETOOTH_DEVICE_INFO computer = DeviceRecord(kComputer);
    RegisterEx(&heard, &computer);
    EXPECT_EQ(BluetoothAuthenticateDeviceEx(nullptr, nullptr, &computer, nullptr, MITMProtectionRequiredGeneralBonding),
              ERROR_NOT_AUTHENTICATED);
    EXPECT_EQ(heard.calls, 1);
    // The two sides are different enumerations with matching values, so both are compared as
    // integers.
    EXPECT_EQ(static_cast<int>(heard.params.authenticationMethod), static_cast<int>(c.method));
    EXPECT_FALSE(m_world->Device(kComputer)->paired);
    // The registration points at this pass's Heard and has to be gone before the next pass creates
    // another one.
    for (HANDLE h : m_registrations) BluetoothUnregisterAuthentication(h);
    m_registrations.clear();
  }
  EXPECT_TRUE(m_presenter->Shown().empty());
}

TEST_F(PairingStartedHereTest, WithNobodyRegisteredTheUserIsAsked) {
  BLUETOOTH_DEVICE_INFO computer = DeviceRecord(kComputer);
  // The button is scripted before the call, because the call returns only when the question has
  // been answered. Cancelling leaves the computer unpaired, so the second attempt below starts
  // from the same state.
  m_presenter->AnswerButton(IDCANCEL);
  EXPECT_EQ(BluetoothAuthenticateDeviceEx(nullptr, nullptr, &computer, nullptr, MITMProtectionRequiredGeneralBonding),
            ERROR_CANCELLED);
  EXPECT_FALSE(m_world->Device(kComputer)->paired);
  m_presenter->AnswerButton(IDOK);
  EXPECT_EQ(BluetoothAuthenticateDeviceEx(nullptr, nullptr, &computer, nullptr, MITMProtectionRequiredGeneralBonding),
            ERROR_SUCCESS);
  EXPECT_TRUE(m_world->Device(kComputer)->paired);
  const auto shown = m_presenter->Shown();
  ASSERT_EQ(shown.size(), 2u);
  // The text joins the device's name and its address, written as lower-case hex bytes from the
  // highest down: 0x025A11C03001 becomes 02:5a:11:c0:30:01.
  EXPECT_EQ(shown[0].model.text, u"Meeting room PC (02:5a:11:c0:30:01)");
}

TEST_F(PairingStartedHereTest, ScriptedResultsUnknownDevicesAndBadRequirementsEndAtOnce) {
  BLUETOOTH_DEVICE_INFO computer = DeviceRecord(kComputer);
  // 9 is not a defined requirement value, so the call ends at its argument check.
  EXPECT_EQ(BluetoothAuthenticateDeviceEx(nullptr, nullptr, &computer, nullptr,
                                          static_cast<AUTHENTICATION_REQUIREMENTS>(9)),
            ERROR_INVALID_PARAMETER);
  BLUETOOTH_DEVICE_INFO unknown = DeviceRecord(kUnknown);
  EXPECT_EQ(BluetoothAuthenticateDeviceEx(nullptr, nullptr, &unknown, nullptr, MITMProtectionRequiredGeneralBonding),
            ERROR_NOT_FOUND);
  // Set after the other two cases, so that their errors come from the calls' own checks.
  m_world->SetFault("bluetooth.pairing.result", std::int64_t{ERROR_TIMEOUT});
  EXPECT_EQ(BluetoothAuthenticateDeviceEx(nullptr, nullptr, &computer, nullptr, MITMProtectionRequiredGeneralBonding),
            ERROR_TIMEOUT);
  // None of the three calls got as far as raising a request or asking the user.
  EXPECT_TRUE(m_world->Pairing().Outcomes().empty());
  EXPECT_TRUE(m_presenter->Shown().empty());
}

}  // namespace
}  // namespace zel::bluetooth::testing
