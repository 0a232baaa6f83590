// The status library stand-in: the device's name and link state from the world in a message box.
#include "package/status/status_library.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <type_traits>

#include "platform/base/win_error.h"
#include "platform/module/module_registry.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "platform/ui/message_box.h"
#include "sim/world.h"

namespace zel::package {
namespace {

constexpr size_t kMaxRecordedCalls = 1000;
// Limits what is read of the caller's text, so a longer or unterminated buffer is not scanned past
// 260 bytes.
constexpr size_t kMaxTextBytes = 260;

// Guards the call log behind Calls(); it is not held while a message box is open.
std::mutex g_lock;
std::deque<StatusLibraryCall>& Calls() {
  static auto* calls = new std::deque<StatusLibraryCall>;
  return *calls;
}

sim::Address AddressOf(const BYTE* pbAddress) {
  // Each step shifts the earlier bytes up, so the first byte ends up highest: 00 11 22 33 44 55
  // becomes 0x001122334455. The caller must supply six readable bytes.
  sim::Address a = 0;
  for (int i = 0; i < 6; ++i) a = (a << 8) | pbAddress[i];
  return a;
}

std::u16string StatusText(sim::Address address, const GUID& guid) {
  const std::optional<sim::RemoteDevice> device = sim::TheWorld().Device(address);
  // A device the world does not know still gets a text, with this name and "not connected".
  const std::u16string name = device ? text::Utf8ToUtf16(device->name) : u"unknown device";
  const bool connected = device && device->connected;
  // %hs takes the narrow address text, %s the UTF-16 strings. The temporary behind c_str() lives
  // until the call has finished. The first two bytes of Data4 form their own group, as in the
  // usual GUID notation.
  return text::FormatW(u"%s (%hs): %s\nService {%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", name.c_str(),
                       sim::FormatAddress(address).c_str(), connected ? u"connected" : u"not connected", guid.Data1,
                       guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                       guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
}

DWORD BT_ShowConnectionStatusModal(const BYTE* pbAddress, const GUID* pGuid, LPCSTR pszText, DWORD dwValue,
                                   ULONGLONG ullValue1, ULONGLONG ullValue2) {
  // Such a call returns before a box is shown and leaves no record.
  if (pbAddress == nullptr || pGuid == nullptr) return ERROR_INVALID_PARAMETER;
  // Blocks until the user closes the box. The call is recorded only afterwards, so an open box is
  // not yet in StatusLibraryCalls, and overlapping calls are listed in closing order.
  const int button = MessageBoxW(nullptr, StatusText(AddressOf(pbAddress), *pGuid).c_str(), ZEL_STATUS_CAPTION, MB_OK);
  const DWORD result = ERROR_SUCCESS;
  StatusLibraryCall call{};
  call.button = button;
  std::memcpy(call.address, pbAddress, 6);
  call.guid = *pGuid;
  // The text is only recorded and does not appear in the box; null leaves it empty.
  if (pszText != nullptr) call.text.assign(pszText, strnlen(pszText, kMaxTextBytes));
  call.value = dwValue;
  call.value1 = ullValue1;
  call.value2 = ullValue2;
  call.result = result;
  std::lock_guard<std::mutex> hold(g_lock);
  // Drops the oldest record at 1000, so the log stays bounded.
  if (Calls().size() == kMaxRecordedCalls) Calls().pop_front();
  Calls().push_back(std::move(call));
  return result;
}

}  // namespace

void RegisterStatusLibrary() {
  // Checks the signature at compile time, since the registered pointer no longer carries its type.
  static_assert(std::is_same_v<decltype(&BT_ShowConnectionStatusModal), PFN_BT_ShowConnectionStatusModal>);
  module::RegisterModule(ZEL_STATUS_LIBRARY_NAME,
                         {{ZEL_STATUS_SHOW_MODAL_EXPORT, module::AsFarProc(&BT_ShowConnectionStatusModal)}});
}

void UnregisterStatusLibrary() { module::UnregisterModule(ZEL_STATUS_LIBRARY_NAME); }

// Returns a copy made under the lock, so later calls do not alter what the caller holds.
std::vector<StatusLibraryCall> StatusLibraryCalls() {
  std::lock_guard<std::mutex> hold(g_lock);
  return {Calls().begin(), Calls().end()};
}

void ClearStatusLibraryCalls() {
  std::lock_guard<std::mutex> hold(g_lock);
  Calls().clear();
}

}  // namespace zel::package
