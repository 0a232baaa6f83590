// WSALookupServiceBeginW / NextW / End over the gathered results, with the scripted failures.
#include <variant>

#include "platform/winsock/address_text.h"
#include "platform/winsock/lookup_results.h"
#include "platform/winsock/lookup_sources.h"
#include "platform/winsock/name_space.h"
#include "platform/winsock/winsock_faults.h"
#include "platform/winsock/winsock_state.h"
#include "sim/world.h"

namespace zel::winsock {
namespace {
// Contexts are addresses; a longer one is recorded cut here.
constexpr size_t kMaxRecordedContext = 64;

std::optional<std::int64_t> IntegerFault(const char* name) {
  const std::optional<sim::FaultValue> value = sim::TheWorld().Fault(name);
  // The pointer refers into value, so value must stay in scope until the number has been copied. A
  // fault holding another type is treated like one that is not set.
  const auto* integer = value ? std::get_if<std::int64_t>(&*value) : nullptr;
  if (!integer) return std::nullopt;
  return *integer;
}

bool Started() {
  // Takes the state's mutex, so it cannot be called from code that already holds it.
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().startups > 0;
}

LookupCall DescribeCall(const WSAQUERYSETW& qs, DWORD controlFlags) {
  LookupCall call;
  call.devices = (controlFlags & LUP_CONTAINERS) != 0;
  call.controlFlags = controlFlags;
  for (size_t i = 0; qs.lpszContext && qs.lpszContext[i] != 0 && i < kMaxRecordedContext; ++i) {
    call.context += qs.lpszContext[i];
  }
  if (qs.lpServiceClassId) call.serviceClass = *qs.lpServiceClassId;
  return call;
}

// The scripted error of this Begin, if any; counts down a limited number of failures.
int ScriptedBeginErrorLocked() {
  // The mutex is held so that two Begins cannot use up the same count. With a count of 2, the
  // first Begin stores 1 and fails, the second clears both faults and fails, and the third finds
  // no error. Without a count the error repeats for as long as it is set.
  const std::optional<std::int64_t> error = IntegerFault(kFaultLookupBeginError);
  if (!error) return 0;
  if (const std::optional<std::int64_t> times = IntegerFault(kFaultLookupBeginErrorTimes)) {
    if (*times <= 1) {
      sim::TheWorld().ClearFault(kFaultLookupBeginError);
      sim::TheWorld().ClearFault(kFaultLookupBeginErrorTimes);
    } else {
      sim::TheWorld().SetFault(kFaultLookupBeginErrorTimes, *times - 1);
    }
    // A count of zero or less clears the faults above but causes no failure.
    if (*times <= 0) return 0;
  }
  return static_cast<int>(*error);
}

// The scripted error of this Next, once the lookup has returned enough results.
int ScriptedNextError(const LookupObject& lookup) {
  const std::optional<std::int64_t> error = IntegerFault(kFaultLookupNextError);
  if (!error) return 0;
  const std::int64_t after = IntegerFault(kFaultLookupNextErrorAfter).value_or(0);
  // With a threshold of 2, two results are delivered and the third call fails. Nothing is counted
  // down here, so later calls fail as well while the fault stays set.
  return static_cast<std::int64_t>(lookup.returned) >= after ? static_cast<int>(*error) : 0;
}

std::shared_ptr<LookupObject> FindLookupLocked(WinsockState& state, HANDLE h) {
  auto it = state.lookups.find(h);
  // The map entry is not enough: the kernel's handle table must still lead to the same object.
  // This turns away a handle that was closed or reused elsewhere while its entry stayed in the
  // map.
  if (it == state.lookups.end() || kernel::LookupHandle(h) != it->second) return nullptr;
  return it->second;
}
}  // namespace
}  // namespace zel::winsock

using namespace zel::winsock;

INT WSALookupServiceBeginW(LPWSAQUERYSETW restrictions, DWORD controlFlags, HANDLE* lookup) {
  if (!Started()) return FailWith(WSANOTINITIALISED);
  if (restrictions == nullptr || lookup == nullptr) return FailWith(WSAEFAULT);
  const WSAQUERYSETW& qs = *restrictions;
  if (qs.dwSize != sizeof(WSAQUERYSETW) || (qs.dwNameSpace != NS_BTH && qs.dwNameSpace != NS_ALL)) {
    return FailWith(WSAEINVAL);
  }
  WinsockState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // Recorded before the scripted error is applied, so a Begin that is made to fail still shows
    // up in the calls.
    state.calls.push_back(DescribeCall(qs, controlFlags));
    if (const int error = ScriptedBeginErrorLocked()) return FailWith(error);
  }
  // The object is filled without the lock. No other thread can reach it until its handle is stored
  // below.
  auto object = std::make_shared<LookupObject>();
  object->devices = (controlFlags & LUP_CONTAINERS) != 0;
  object->beginFlags = controlFlags;
  int error = 0;
  if (object->devices) {
    error = GatherDevices(controlFlags, *object);
  } else {
    // A search that is not for devices looks up records on one device, so it needs both an address
    // as context and a service class.
    const std::optional<BTH_ADDR> device = ParseBluetoothAddress(qs.lpszContext);
    if (!device || qs.lpServiceClassId == nullptr) return FailWith(WSAEINVAL);
    error = GatherRecords(*qs.lpServiceClassId, *device, controlFlags, *object);
  }
  if (error != 0) return FailWith(error);
  const HANDLE h = zel::kernel::InsertHandle(object);
  std::lock_guard<std::mutex> lock(state.mutex);
  state.lookups[h] = std::move(object);
  *lookup = h;
  return 0;
}

INT WSALookupServiceNextW(HANDLE lookup, DWORD controlFlags, LPDWORD bufferLength, LPWSAQUERYSETW results) {
  WinsockState& state = State();
  // Held for the whole call because the position in the results is read and moved here.
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.startups == 0) return FailWith(WSANOTINITIALISED);
  const std::shared_ptr<LookupObject> object = FindLookupLocked(state, lookup);
  if (!object) return FailWith(WSA_INVALID_HANDLE);
  if (bufferLength == nullptr) return FailWith(WSAEFAULT);
  // Skips the result that did not fit, but only if the call just before failed for its size. If
  // result 3 was too large, the position is still 3; with the flag it moves to 4, without it
  // result 3 is tried again.
  if ((controlFlags & LUP_FLUSHPREVIOUS) && object->lastTooLarge) ++object->next;
  object->lastTooLarge = false;
  // Tested before the end of the results, so a scripted error can also take the place of
  // WSA_E_NO_MORE.
  if (const int error = ScriptedNextError(*object)) return FailWith(error);
  const size_t count = object->devices ? object->deviceResults.size() : object->records.size();
  if (object->next >= count) return FailWith(WSA_E_NO_MORE);
  // What to return may be asked for at Begin or at Next, so both sets of flags count.
  const DWORD returnFlags = object->beginFlags | controlFlags;
  auto write = [&](BYTE* buffer) {
    return object->devices ? WriteDeviceResult(object->deviceResults[object->next], object->radioAddress,
                                               returnFlags, buffer)
                           : WriteRecordResult(object->records[object->next], returnFlags, buffer);
  };
  // The same writer runs twice, first with no buffer to measure and then to fill. Both runs must
  // see the same result and flags, or the size would not match what is written.
  const size_t needed = write(nullptr);
  if (results == nullptr || *bufferLength < needed) {
    *bufferLength = static_cast<DWORD>(needed);
    // The position stays put, so a retry with a larger buffer gets this same result.
    object->lastTooLarge = true;
    return FailWith(WSAEFAULT);
  }
  write(reinterpret_cast<BYTE*>(results));
  ++object->next;
  // Counts delivered results only, whereas next also moves past skipped ones; the scripted failure
  // goes by this count.
  ++object->returned;
  return 0;
}

INT WSALookupServiceEnd(HANDLE lookup) {
  WinsockState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.startups == 0) return FailWith(WSANOTINITIALISED);
  const std::shared_ptr<LookupObject> object = FindLookupLocked(state, lookup);
  if (!object) return FailWith(WSA_INVALID_HANDLE);
  // The local shared pointer keeps the object alive through both removals. A second End with this
  // handle finds no entry and fails with WSA_INVALID_HANDLE.
  state.lookups.erase(lookup);
  RemoveHandleOf(lookup, object);
  return 0;
}
