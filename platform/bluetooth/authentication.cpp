// Authentication: registrations that hear the world's pairing requests on the request's own
// thread, the responses that answer the request being heard, and pairings this machine starts.
#include "platform/bluetooth/authentication.h"

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/api_calls.h"
#include "platform/bluetooth/bluetooth_api.h"
#include "platform/bluetooth/radio_handles.h"
#include "platform/bluetooth/world_records.h"
#include "platform/kernel/handle_table.h"
#include "platform/text/utf.h"
#include "platform/ui/presenter.h"
#include "sim/world.h"

namespace zel::bluetooth::detail {
namespace {

// Connects pairing requests raised by the simulated world with the callbacks registered through
// the Bluetooth API. A request enters at HearRequest, which either gives an answer stored
// beforehand or picks a registration and runs its callback; the callback answers through a
// response call, which finds the request by device address. Pairings started here take the same
// path: RunPairing stores its own answer if it has one, raises the request and collects the
// outcome. One State, guarded by one mutex, links these threads, and InstallPairingAgent must run
// before requests can arrive.
class Registration : public kernel::KernelObject {
 public:
  std::optional<sim::Address> device;  // empty: every device
  // The two register functions set one callback form each, and Register refuses an object with
  // neither, so CallHandler can take legacy when extended is null.
  PFN_AUTHENTICATION_CALLBACK legacy = nullptr;
  PFN_AUTHENTICATION_CALLBACK_EX extended = nullptr;
  PVOID param = nullptr;

  bool Hears(sim::Address address, sim::PairingMethod method) const {
    // Both conditions must hold: the device filter matches, and the method is one the callback
    // form can take. A legacy-only registration passes over a numeric comparison, leaving it to an
    // older registration with the extended form.
    return (!device || *device == address) && (extended != nullptr || method == sim::PairingMethod::Legacy);
  }
};

// What a response call needs to reach the right request: the ticket identifies it to the world,
// and the method is checked against the one the response claims.
struct Waiting {
  sim::PairingTicket ticket;
  sim::PairingMethod method;
};

// The lock guards every container here. Callbacks, the user prompt and calls into the world's
// pairing desk run without it, since a callback comes back through the response calls, which take
// the same non-recursive mutex.
struct State {
  std::mutex lock;
  std::condition_variable handlerReturned;
  std::vector<std::shared_ptr<Registration>> registrations;  // oldest first
  // Handlers running now, with their threads, so unregistration can wait for them.
  std::multimap<const Registration*, std::thread::id> running;
  std::map<sim::Address, Waiting> waiting;  // the request each device's handler is hearing
  std::map<sim::Address, sim::PairingAnswer> ownAnswers;  // pairings this machine answers itself
};
State& TheState() {
  static auto* state = new State;  // outlives static destructors of hosts
  return *state;
}

// The newest registration that hears the request; lock held.
std::shared_ptr<Registration> HandlerFor(State& s, sim::Address address, sim::PairingMethod method) {
  for (auto it = s.registrations.rbegin(); it != s.registrations.rend(); ++it)
    if ((*it)->Hears(address, method)) return *it;
  return nullptr;
}

// Builds the record a callback receives. A device the world does not know still yields a usable
// record, with its size and address set and the other fields zero.
BLUETOOTH_DEVICE_INFO RecordOf(sim::Address address) {
  BLUETOOTH_DEVICE_INFO info{};
  info.dwSize = sizeof info;
  if (const auto device = sim::TheWorld().Device(address))
    FillDeviceInfo(*device, &info);
  else
    info.Address.ullLong = address;
  return info;
}

// Chooses the capability that fits what the method asks of the user: a yes or no for numeric
// comparison, typing for a passkey, only a display for a passkey notification. Legacy pairing has
// no such notion and falls through to undefined.
BLUETOOTH_IO_CAPABILITY CapabilityFor(sim::PairingMethod method) {
  switch (method) {
    case sim::PairingMethod::NumericComparison: return BLUETOOTH_IO_CAPABILITY_DISPLAYYESNO;
    case sim::PairingMethod::Passkey: return BLUETOOTH_IO_CAPABILITY_KEYBOARDONLY;
    case sim::PairingMethod::PasskeyNotification: return BLUETOOTH_IO_CAPABILITY_DISPLAYONLY;
    case sim::PairingMethod::OutOfBand: return BLUETOOTH_IO_CAPABILITY_NOINPUTNOOUTPUT;
    case sim::PairingMethod::Legacy: break;
  }
  return BLUETOOTH_IO_CAPABILITY_UNDEFINED;
}

// The record and the parameters are locals of this call, so a callback has to copy whatever it
// wants to use after it returns. Its result is ignored; only a response call answers the request.
void CallHandler(const Registration& r, const sim::PairingRequest& request) {
  BLUETOOTH_DEVICE_INFO info = RecordOf(request.address);
  if (r.extended == nullptr) {
    r.legacy(r.param, &info);
    return;
  }
  BLUETOOTH_AUTHENTICATION_CALLBACK_PARAMS params{};
  params.deviceInfo = info;
  // The number is carried over unchanged, so sim::PairingMethod has to use the same values as
  // BLUETOOTH_AUTHENTICATION_METHOD. BluetoothSendAuthenticationResponseEx relies on this in the
  // other direction.
  params.authenticationMethod = static_cast<BLUETOOTH_AUTHENTICATION_METHOD>(request.method);
  params.ioCapability = CapabilityFor(request.method);
  params.authenticationRequirements = request.method == sim::PairingMethod::Legacy ? MITMProtectionNotDefined
                                                                                   : MITMProtectionRequiredGeneralBonding;
  // Numeric_Value and Passkey share storage in a union, so a callback for a passkey notification
  // finds the number under Passkey.
  params.Numeric_Value = request.numericValue;
  r.extended(r.param, &params);
}

// The world's pairing requests, on the request's own thread.
void HearRequest(sim::PairingTicket ticket, const sim::PairingRequest& request) {
  auto& s = TheState();
  std::shared_ptr<Registration> handler;
  std::optional<sim::PairingAnswer> own;
  {
    std::lock_guard<std::mutex> g(s.lock);
    // A stored answer goes before any registration, which is how a PIN given by the caller keeps
    // callbacks from being asked.
    if (auto it = s.ownAnswers.find(request.address); it != s.ownAnswers.end()) {
      own = it->second;
    } else {
      handler = HandlerFor(s, request.address, request.method);
      if (!handler) return;  // nobody listens: the request goes unanswered
      // Entered in the same locked section that chose the handler. An unregistration therefore
      // either removes the registration before it can be chosen or sees this entry and waits for
      // it.
      s.running.emplace(handler.get(), std::this_thread::get_id());
      // Must be in place before the callback starts, because the response calls look the request
      // up here by address. A later request from the same device replaces the entry.
      s.waiting[request.address] = {ticket, request.method};
    }
  }
  if (own) {
    sim::TheWorld().Pairing().Answer(ticket, *own);
    return;
  }
  // The lock is released by now. Holding it would deadlock as soon as the callback sent a response
  // or unregistered itself.
  CallHandler(*handler, request);
  std::lock_guard<std::mutex> g(s.lock);
  // The ticket is compared because a newer request of this device may have replaced the entry
  // while the callback ran; that one belongs to another handler and must stay.
  if (auto w = s.waiting.find(request.address); w != s.waiting.end() && w->second.ticket == ticket) s.waiting.erase(w);
  // One registration can be running on several threads at once, so only the entry of this thread
  // is removed, and only one of them.
  for (auto it = s.running.find(handler.get()); it != s.running.end() && it->first == handler.get(); ++it) {
    if (it->second == std::this_thread::get_id()) {
      s.running.erase(it);
      break;
    }
  }
  // Wakes all waiters, since they may be waiting for different registrations and each checks its
  // own condition again.
  s.handlerReturned.notify_all();
}

// Answers the request the device's handler is hearing; ERROR_CANCELLED when none is waiting.
DWORD Answer(sim::Address address, std::optional<sim::PairingMethod> method, const sim::PairingAnswer& answer) {
  auto& s = TheState();
  Waiting waiting{};
  {
    // The entry is copied and the lock dropped before the world is called. It is not removed here;
    // HearRequest does that when the callback returns.
    std::lock_guard<std::mutex> g(s.lock);
    auto w = s.waiting.find(address);
    if (w == s.waiting.end()) return ERROR_CANCELLED;
    waiting = w->second;
  }
  // A response for the wrong method leaves the request waiting, so the callback can still send a
  // correct one.
  if (method && *method != waiting.method) return ERROR_INVALID_PARAMETER;
  return sim::TheWorld().Pairing().Answer(waiting.ticket, answer) ? ERROR_SUCCESS : ERROR_CANCELLED;
}

// Shared end of both register calls. Nothing is stored until the arguments and the scripted fault
// have been checked, so a failed call leaves no registration and does not touch the caller's
// handle.
DWORD Register(const BLUETOOTH_DEVICE_INFO* device, HANDLE* handle, std::shared_ptr<Registration> r) {
  if (handle == nullptr || (r->legacy == nullptr && r->extended == nullptr)) return ERROR_INVALID_PARAMETER;
  if (device != nullptr && device->dwSize != sizeof(BLUETOOTH_DEVICE_INFO)) return ERROR_REVISION_MISMATCH;
  // Fault "bluetooth.registerForAuthentication.result" (a number): registration fails with it.
  if (const auto scripted = FaultNumber("bluetooth.registerForAuthentication.result"); scripted && *scripted != 0)
    return static_cast<DWORD>(*scripted);
  // Only the address bits are kept, so that Hears compares like with like. Without a device the
  // filter stays empty.
  if (device != nullptr) r->device = device->Address.ullLong & sim::kAddressMask;
  auto& s = TheState();
  std::lock_guard<std::mutex> g(s.lock);
  // The list entry and the caller's handle are both set under the lock. No request can choose this
  // registration before the handle has been written, so a callback may already use it.
  s.registrations.push_back(r);
  *handle = kernel::InsertHandle(r);
  return ERROR_SUCCESS;
}

// Checks the pointer before the size and the size before the radio, which settles the error code
// when several are wrong. A null radio is accepted and stands for every radio.
DWORD CheckRecord(HANDLE hRadio, const BLUETOOTH_DEVICE_INFO* info) {
  if (info == nullptr) return ERROR_INVALID_PARAMETER;
  if (info->dwSize != sizeof(BLUETOOTH_DEVICE_INFO)) return ERROR_REVISION_MISMATCH;
  return hRadio == nullptr || IsRadioHandle(hRadio) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// The operating system's own pairing prompt, for a pairing no registration hears.
bool UserAgrees(const sim::RemoteDevice& device) {
  ui::DialogModel model;
  model.kind = ui::DialogKind::TaskDialog;
  model.caption = u"Add a device";
  model.instruction = u"Pair with this device?";
  model.text = text::Utf8ToUtf16(device.name + " (" + AddressText(device.address) + ")");
  model.buttons = {{IDOK, u"Pair"}, {IDCANCEL, u"Cancel"}};
  model.defaultButton = IDOK;
  model.cancelButton = IDCANCEL;
  // Only IDOK counts as consent; every other result makes RunPairing return ERROR_CANCELLED
  // without raising a request.
  return model.Resolve(ui::CurrentPresenter()->Show(model).button) == IDOK;
}

// A pairing this machine starts: answered by itself (a PIN given), by a registration, or by the
// user. The request runs as the world's requests do and is collected here, so the world's
// pairing events reach this thread's windows.
DWORD RunPairing(const sim::RemoteDevice& device, sim::PairingMethod method, std::optional<sim::PairingAnswer> own) {
  auto& s = TheState();
  bool heard = false;
  {
    std::lock_guard<std::mutex> g(s.lock);
    heard = HandlerFor(s, device.address, method) != nullptr;
  }
  if (!own && !heard) {
    if (!UserAgrees(device)) return ERROR_CANCELLED;
    // The user's consent becomes an answer of this machine without a PIN, so from here on it is
    // handled like a PIN given by the caller.
    own.emplace();
    own->accepted = true;
  }
  if (own) {
    std::lock_guard<std::mutex> g(s.lock);
    // Has to be stored before the request is raised, as HearRequest looks for it when the request
    // arrives on its own thread.
    s.ownAnswers[device.address] = *own;
  }
  // The remainder keeps the number within six decimal digits: address 12345678 gives 345678. The
  // same device shows the same number each time.
  sim::PairingRequest request{device.address, method, static_cast<std::uint32_t>(device.address % 1000000)};
  auto& desk = sim::TheWorld().Pairing();
  const auto outcome = desk.Collect(desk.Raise(request));
  {
    std::lock_guard<std::mutex> g(s.lock);
    // Removed once the outcome is in; otherwise later requests from this device would be answered
    // with it instead of reaching a registration.
    s.ownAnswers.erase(device.address);
  }
  // A missing outcome counts as a refusal, just like one that was not accepted.
  return outcome && outcome->Accepted() ? ERROR_SUCCESS : ERROR_NOT_AUTHENTICATED;
}

// The checks both pairing calls make first; the device when the pairing can go on.
DWORD PairingTarget(HANDLE hRadio, const BLUETOOTH_DEVICE_INFO* info, std::optional<sim::RemoteDevice>* device) {
  if (const DWORD rc = CheckRecord(hRadio, info); rc != ERROR_SUCCESS) return rc;
  // Fault "bluetooth.pairing.result" (a number): the pairing ends with it at once.
  if (const auto scripted = FaultNumber("bluetooth.pairing.result"); scripted && *scripted != 0)
    return static_cast<DWORD>(*scripted);
  *device = ClassicDevice(info->Address.ullLong);
  if (!ActiveRadio() || !*device) return ERROR_NOT_FOUND;
  // An already paired device is still handed back through the pointer, but the nonzero code makes
  // both callers stop.
  return (*device)->paired ? ERROR_NO_MORE_ITEMS : ERROR_SUCCESS;
}

// On success the device is read from the world again, because the copy taken before the pairing
// does not show its effects. On failure the caller's record stays as it was.
DWORD Finish(DWORD result, BLUETOOTH_DEVICE_INFO* info) {
  if (result == ERROR_SUCCESS)
    if (const auto device = ClassicDevice(info->Address.ullLong)) FillDeviceInfo(*device, info);
  return result;
}

}  // namespace

void InstallPairingAgent() {
  auto& s = TheState();
  {
    std::lock_guard<std::mutex> g(s.lock);
    // The running list is left alone: its entries belong to callbacks still on their threads,
    // which remove them on return, and an unregistration may be waiting for that.
    s.registrations.clear();
    s.waiting.clear();
    s.ownAnswers.clear();
  }
  sim::TheWorld().Pairing().SetAgent(&HearRequest);
}

}  // namespace zel::bluetooth::detail

using namespace zel::bluetooth::detail;

DWORD BluetoothRegisterForAuthentication(const BLUETOOTH_DEVICE_INFO* pbtdi,
                                         HBLUETOOTH_AUTHENTICATION_REGISTRATION* phRegHandle,
                                         PFN_AUTHENTICATION_CALLBACK pfnCallback, PVOID pvParam) {
  // The call is recorded before any check, so refused calls show up in the record too and a null
  // device must be handled here.
  RecordCall("BluetoothRegisterForAuthentication", pbtdi ? AddressText(pbtdi->Address.ullLong) : "every device");
  auto r = std::make_shared<Registration>();
  r->legacy = pfnCallback;
  r->param = pvParam;
  return Register(pbtdi, phRegHandle, std::move(r));
}

DWORD BluetoothRegisterForAuthenticationEx(const BLUETOOTH_DEVICE_INFO* pbtdiIn,
                                           HBLUETOOTH_AUTHENTICATION_REGISTRATION* phRegHandleOut,
                                           PFN_AUTHENTICATION_CALLBACK_EX pfnCallbackIn, PVOID pvParam) {
  RecordCall("BluetoothRegisterForAuthenticationEx", pbtdiIn ? AddressText(pbtdiIn->Address.ullLong) : "every device");
  auto r = std::make_shared<Registration>();
  r->extended = pfnCallbackIn;
  r->param = pvParam;
  return Register(pbtdiIn, phRegHandleOut, std::move(r));
}

BOOL BluetoothUnregisterAuthentication(HBLUETOOTH_AUTHENTICATION_REGISTRATION hRegHandle) {
  RecordCall("BluetoothUnregisterAuthentication");
  // The shared pointer keeps the object alive until the end of this call, also after the handle is
  // removed.
  auto r = zel::kernel::LookupHandleAs<Registration>(hRegHandle);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto& s = TheState();
  std::unique_lock<std::mutex> g(s.lock);
  // Comes before the wait so that no new callback can start for this registration; the wait then
  // only has to outlast those already running.
  std::erase(s.registrations, r);
  // A handler of this registration may still run on another thread; its parameter must stay
  // valid until it returns.
  s.handlerReturned.wait(g, [&] {
    // Entries of the calling thread are skipped. A callback that unregisters itself would
    // otherwise wait for its own return. The wait gives up the lock, which lets HearRequest remove
    // its entry.
    const auto [first, last] = s.running.equal_range(r.get());
    for (auto it = first; it != last; ++it)
      if (it->second != std::this_thread::get_id()) return false;
    return true;
  });
  g.unlock();
  zel::kernel::RemoveHandle(hRegHandle);
  return TRUE;
}

DWORD BluetoothSendAuthenticationResponse(HANDLE hRadio, const BLUETOOTH_DEVICE_INFO* pbtdi, LPCWSTR pszPasskey) {
  // Reads at most one character more than allowed, so an overlong PIN is noticed without reading
  // on to its end: 17 characters give size 17 and are rejected below.
  const std::u16string pin = pszPasskey ? WideField(pszPasskey, BLUETOOTH_MAX_PASSKEY_SIZE + 1) : std::u16string();
  RecordCall("BluetoothSendAuthenticationResponse",
             (pbtdi ? AddressText(pbtdi->Address.ullLong) + " authenticated=" + std::to_string(pbtdi->fAuthenticated)
                    : std::string("null")) +
                 (pszPasskey ? " pin=" + zel::text::Utf16ToUtf8(pin) : std::string(" no pin")));
  if (const DWORD rc = CheckRecord(hRadio, pbtdi); rc != ERROR_SUCCESS) return rc;
  if (pin.size() > BLUETOOTH_MAX_PASSKEY_SIZE) return ERROR_INVALID_PARAMETER;
  sim::PairingAnswer answer;
  answer.deviceRecordAuthenticated = pbtdi->fAuthenticated != FALSE;
  // A refusal is still passed on as an answer, so refusing can return ERROR_SUCCESS: the code
  // tells whether the answer was taken, not whether the devices paired.
  answer.accepted = !pin.empty() && answer.deviceRecordAuthenticated;
  answer.pin = zel::text::Utf16ToUtf8(pin);
  return Answer(pbtdi->Address.ullLong & sim::kAddressMask, sim::PairingMethod::Legacy, answer);
}

DWORD BluetoothSendAuthenticationResponseEx(HANDLE hRadioIn, PBLUETOOTH_AUTHENTICATE_RESPONSE pauthResponse) {
  RecordCall("BluetoothSendAuthenticationResponseEx",
             pauthResponse ? AddressText(pauthResponse->bthAddressRemote.ullLong) +
                                 " method=" + std::to_string(pauthResponse->authMethod) +
                                 " negative=" + std::to_string(pauthResponse->negativeResponse)
                           : "null");
  if (pauthResponse == nullptr) return ERROR_INVALID_PARAMETER;
  if (hRadioIn != nullptr && !IsRadioHandle(hRadioIn)) return ERROR_INVALID_HANDLE;
  const auto method = static_cast<sim::PairingMethod>(pauthResponse->authMethod);
  sim::PairingAnswer answer;
  answer.extendedResponse = true;
  answer.accepted = pauthResponse->negativeResponse == 0;
  // The method's data is checked only for an acceptance. A refusal needs just the address and the
  // method of the waiting request.
  if (answer.accepted) {
    switch (pauthResponse->authMethod) {
      case BLUETOOTH_AUTHENTICATION_METHOD_LEGACY: {
        const UCHAR length = pauthResponse->pinInfo.pinLength;
        // The length comes from the caller and can be up to 255, while the array holds 16 bytes,
        // so it is checked before the copy.
        if (length == 0 || length > BLUETOOTH_MAX_PASSKEY_SIZE) return ERROR_INVALID_PARAMETER;
        // Copies by length, as the bytes need no terminator.
        answer.pin.assign(reinterpret_cast<const char*>(pauthResponse->pinInfo.pin), length);
        break;
      }
      case BLUETOOTH_AUTHENTICATION_METHOD_PASSKEY:
        // A passkey has at most six decimal digits.
        if (pauthResponse->passkeyInfo.passkey > 999999) return ERROR_INVALID_PARAMETER;
        answer.passkey = pauthResponse->passkeyInfo.passkey;
        break;
      // These two carry no value into the answer; the acceptance itself is the reply.
      case BLUETOOTH_AUTHENTICATION_METHOD_NUMERIC_COMPARISON:
      case BLUETOOTH_AUTHENTICATION_METHOD_OOB:
        break;
      default:  // a passkey notification expects no answer
        return ERROR_INVALID_PARAMETER;
    }
  }
  return Answer(pauthResponse->bthAddressRemote.ullLong & sim::kAddressMask, method, answer);
}

DWORD BluetoothAuthenticateDevice(HWND hwndParent, HANDLE hRadio, BLUETOOTH_DEVICE_INFO* pbtbi, LPWSTR pszPasskey,
                                  ULONG ulPasskeyLength) {
  RecordCall("BluetoothAuthenticateDevice", std::string(hwndParent ? "window" : "no window") + " " +
                                                (pbtbi ? AddressText(pbtbi->Address.ullLong) : std::string("null")) +
                                                " length=" + std::to_string(ulPasskeyLength));
  std::optional<sim::RemoteDevice> device;
  // The device is checked before the PIN, so an already paired device gives ERROR_NO_MORE_ITEMS
  // even when the PIN is too long.
  if (const DWORD rc = PairingTarget(hRadio, pbtbi, &device); rc != ERROR_SUCCESS) return rc;
  std::optional<sim::PairingAnswer> own;
  // Without a PIN the answer stays unset, and RunPairing turns to a registration or the user.
  if (pszPasskey != nullptr && ulPasskeyLength > 0) {
    if (ulPasskeyLength > BLUETOOTH_MAX_PASSKEY_SIZE) return ERROR_INVALID_PARAMETER;
    const std::u16string pin = WideField(pszPasskey, ulPasskeyLength);
    own.emplace();
    // A PIN that turns out empty is handed over as a refusal and does not fall back to asking
    // anyone.
    own->accepted = !pin.empty();
    own->pin = zel::text::Utf16ToUtf8(pin);
  }
  return Finish(RunPairing(*device, sim::PairingMethod::Legacy, own), pbtbi);
}

DWORD BluetoothAuthenticateDeviceEx(HWND hwndParentIn, HANDLE hRadioIn, BLUETOOTH_DEVICE_INFO* pbtdiInout,
                                    PBLUETOOTH_OOB_DATA_INFO pbtOobData,
                                    AUTHENTICATION_REQUIREMENTS authenticationRequirement) {
  RecordCall("BluetoothAuthenticateDeviceEx",
             std::string(hwndParentIn ? "window" : "no window") + " " +
                 (pbtdiInout ? AddressText(pbtdiInout->Address.ullLong) : std::string("null")) +
                 (pbtOobData ? " oob" : " no oob") + " requirement=" + std::to_string(authenticationRequirement));
  // Accepts 0 to 5 and 0xff. The gap between them is why a single range test is not enough.
  const bool knownRequirement = (authenticationRequirement >= MITMProtectionNotRequired &&
                                 authenticationRequirement <= MITMProtectionRequiredGeneralBonding) ||
                                authenticationRequirement == MITMProtectionNotDefined;
  if (!knownRequirement) return ERROR_INVALID_PARAMETER;
  std::optional<sim::RemoteDevice> device;
  if (const DWORD rc = PairingTarget(hRadioIn, pbtdiInout, &device); rc != ERROR_SUCCESS) return rc;
  constexpr std::uint8_t kFirstSecureSimplePairingLmp = 4;  // core 2.1
  // Out-of-band data decides first, whatever the device's version. Without it, LMP version 3 leads
  // to legacy pairing and version 4 to numeric comparison.
  const sim::PairingMethod method = pbtOobData ? sim::PairingMethod::OutOfBand
                                    : device->version.lmpVersion < kFirstSecureSimplePairingLmp
                                        ? sim::PairingMethod::Legacy
                                        : sim::PairingMethod::NumericComparison;
  // No answer of its own is passed, so a registration that hears the chosen method, or else the
  // user, decides.
  return Finish(RunPairing(*device, method, std::nullopt), pbtdiInout);
}
