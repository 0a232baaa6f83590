// Stack driver event records (up to 509 bytes, any content) through the client's dispatch,
// with every callback registered; the callbacks read all they are given, so a field read past
// its record or a name without its end shows up under the sanitizers.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/kernel/clock.h"
#include "platform/registry/registry_setup.h"
#include "stack/btm_if.h"
#include "stack/btm_if_inquiry.h"
#include "stack/btm_if_sco.h"
#include "stack/btm_if_state.h"

namespace {

std::atomic<unsigned> g_sink{0};  // keeps the reads from being optimised away

// Reads all n bytes one by one, so p must point to at least n readable bytes; a count of zero
// reads nothing.
void Touch(const BYTE* p, size_t n) {
  for (size_t i = 0; i < n; ++i) g_sink += p[i];
}
// The address and class are read at their fixed lengths, but the name is read up to its zero with
// no bound. A name that fills its array without a terminator therefore sends strlen past the end.
void Device(BYTE* a, BYTE* c, BYTE* n) {
  Touch(a, BD_ADDR_LEN);
  Touch(c, DEV_CLASS_LEN);
  g_sink += static_cast<unsigned>(std::strlen(reinterpret_cast<const char*>(n)));
}

// None of the lambdas captures anything, so each converts to a plain function pointer; what they
// read can only be gathered in g_sink.
void RegisterEverything() {
  BTM_SetDeviceStatusCallback([](UINT8 s) { g_sink += s; });
  BTM_RegisterDevRecordCallback([](BYTE* a, BYTE* c, BYTE* n, BYTE* d, UINT8) {
    Device(a, c, n);
    // Always 243 bytes, whatever the ignored last argument says.
    Touch(d, 509 - 266);
  });
  BTM_RegisterInqResultsCallback([](tBTM_INQ_RESULT* r, UINT8) {
    // The name is read twice, by its stated length and up to its zero, so a wrong length and a
    // missing terminator each show up on their own.
    Touch(r->remote_name, r->name_len);
    g_sink += static_cast<unsigned>(std::strlen(reinterpret_cast<const char*>(r->remote_name)));
  });
  tBTM_APPL_INFO info{};
  info.p_authorize_callback = [](BYTE* a, BYTE* c, BYTE* n, BYTE* d, UINT8, UINT8) -> UINT8 {
    Device(a, c, n);
    Touch(d, 100);
    return 0;
  };
  info.p_pin_callback = [](BYTE* a, BYTE* c, BYTE* n) -> UINT8 {
    Device(a, c, n);
    return 0;
  };
  info.p_auth_complete_callback = [](BYTE* a, BYTE* c, BYTE* n, UINT32 r) -> UINT8 {
    Device(a, c, n);
    // Returns the low byte of the result, so the answer varies with the input: 0x102 gives 2.
    return static_cast<UINT8>(r);
  };
  info.p_sec_event_callback = Device;
  info.p_event32_callback = [](BYTE* a, BYTE* c, BYTE* n, UINT32) { Device(a, c, n); };
  info.p_event33_callback = [](BYTE* a, BYTE* c, BYTE* n, UINT32) { Device(a, c, n); };
  info.p_event34_callback = [](BYTE* a, BYTE* c, BYTE* n, UINT8) { Device(a, c, n); };
  BTM_SecRegister(&info);
  BTM_SecRegisterLinkKeyNotificationCallback([](BYTE* a, BYTE* c, BYTE* n, BYTE* k, UINT8) -> UINT8 {
    Device(a, c, n);
    Touch(k, 16);
    return 0;
  });
  BTM_RegisterDeviceEventListener(Device);
  BTM_SetScoIndCallback([](UINT16 v) { g_sink += v; });
  BTM_SetConnectionCallback([](BYTE* a, UINT16, UINT16, UINT8, UINT16) { Touch(a, 6); });
  BTM_SetDisconnectCallback([](BYTE* a, UINT16, UINT32) { Touch(a, 6); });
  BTM_SetConnectionRecordCallback([](BYTE* a, UINT16, UINT8, BYTE* d18, BYTE* d34, UINT8) {
    Touch(a, 6);
    Touch(d18, 16);
    Touch(d34, 16);
  });
  BTM_SetStatisticsCallback([](BYTE* a, UINT16, UINT16, UINT8) { Touch(a, 6); });
  BTM_SetPowerCallback([](UINT8 s) { g_sink += s; });
  BTM_SetRoleCallback([](BYTE* a, UINT8) { Touch(a, 6); });
  BTM_RegisterVoiceDemandNotification([](BYTE* a, UINT8, UINT8, UINT8) { Touch(a, 6); });
  for (UINT16 i = 0; i < BTM_MAX_DRIVER_SCO; ++i) {
    // The two bytes are added as int, so 255 and 255 give 510 without wrapping.
    BTM_SetScoSetVolCback(i, [](UINT8 a, UINT8 b) { g_sink += a + b; });
    BTM_EScoRegisterEvents(i, [](UINT8, BYTE* d) { Touch(d, 16); });
    BTM_AcceptSco(i, 0, [](UINT16 v) { g_sink += v; }, [](UINT16 v) { g_sink += v; });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static's initializer runs on the first input only; later inputs reuse the clock, registry
  // and registrations.
  static const bool ready = [] {
    // Unknown codes pause a second: on the manual clock that costs nothing.
    zel::clock::UseManualClock(zel::clock::AutoAdvance::Yes);
    zel::registry::UseInMemoryRegistry();  // the log's settings are read from it
    RegisterEverything();
    return true;
  }();
  (void)ready;
  // Set again before every dispatch, so each input finds these three in place whatever the
  // previous one did to the shared table.
  auto& callbacks = btm_if::TheCallbacks();
  callbacks.inqComplete = [](void* p) { Touch(static_cast<const BYTE*>(p), sizeof(tBTM_INQ_CMPL)); };
  callbacks.inqInfo = [](tBTM_INQ_INFO* info) { Touch(info->name, info->name_len); };
  callbacks.remotePresent = [](void* p) {
    const auto* r = static_cast<const tBTM_REMOTE_PRESENT*>(p);
    Touch(r->data, r->data_len);
  };
  // A 5000-byte input is passed as 4096. There is no lower limit, so empty and cut-off records are
  // dispatched too.
  btm_if_dispatch_event(data, static_cast<DWORD>(size > 4096 ? 4096 : size));
  return 0;
}
