// The radio device behind radio handles: the local-radio and remote-version I/O controls,
// answered from the world, and the record of which handles are radio handles.
#include <cstring>
#include <mutex>

#include "platform/base/win_error.h"
#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/bluetooth/radio_handles.h"
#include "platform/bluetooth/world_records.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/handle_table.h"
#include "sim/world.h"

namespace zel::bluetooth::detail {
namespace {

// A view of the record's own storage, not a copy, so the record must live until the Complete call
// that takes the view has returned.
template <class Record>
std::span<const BYTE> BytesOf(const Record& record) {
  return {reinterpret_cast<const BYTE*>(&record), sizeof record};
}

// Relies on Start having checked that the output buffer holds a whole BTH_LOCAL_RADIO_INFO.
void AnswerLocalInfo(file::IoRequest& request) {
  const auto radio = ActiveRadio();
  if (!radio) {
    request.Complete(ERROR_DEVICE_NOT_CONNECTED);
    return;
  }
  // Zeroed first, so that fields not set below and the rest of the name array go out as zeros.
  BTH_LOCAL_RADIO_INFO info{};
  // The name bit is set only for a radio that has a name, so a reader can tell a missing name from
  // a valid one.
  info.localInfo.flags = BDIF_ADDRESS | BDIF_COD | (radio->name.empty() ? 0 : BDIF_NAME);
  info.localInfo.address = radio->address;
  info.localInfo.classOfDevice = radio->classOfDevice;
  CopyUtf8Text(radio->name, info.localInfo.name, sizeof info.localInfo.name);
  info.flags = (radio->discoverable ? LOCAL_RADIO_DISCOVERABLE : 0) | (radio->connectable ? LOCAL_RADIO_CONNECTABLE : 0);
  info.hciRevision = radio->hciRevision;
  info.hciVersion = radio->hciVersion;
  info.radioInfo.lmpVersion = radio->lmpVersion;
  info.radioInfo.lmpSubversion = radio->lmpSubversion;
  info.radioInfo.mfg = radio->manufacturer;
  request.Complete(ERROR_SUCCESS, BytesOf(info));
}

void AnswerRemoteInfo(file::IoRequest& request) {
  BTH_ADDR address = 0;
  // The input must be exactly one address, eight bytes; a longer buffer is refused as well as a
  // shorter one.
  if (request.Input().size() != sizeof address) {
    request.Complete(ERROR_INVALID_PARAMETER);
    return;
  }
  // Copied rather than read through a cast pointer, since a byte buffer promises no alignment for
  // a 64-bit value.
  std::memcpy(&address, request.Input().data(), sizeof address);
  const auto device = ClassicDevice(address);
  // A low-energy device, an unknown address and a switched-off local radio all end in the same
  // ERROR_NOT_FOUND.
  if (!ActiveRadio() || !device) {
    request.Complete(ERROR_NOT_FOUND);
    return;
  }
  BTH_RADIO_INFO info{};
  info.lmpVersion = device->version.lmpVersion;
  info.lmpSubversion = device->version.lmpSubversion;
  info.mfg = device->version.manufacturer;
  request.Complete(ERROR_SUCCESS, BytesOf(info));
}

class RadioDevice : public file::DeviceHandler {
 public:
  // Each path completes the request once, before Start returns; nothing is left pending. A new
  // branch has to keep this.
  void Start(std::shared_ptr<file::IoRequest> request) override {
    if (request->Kind() != file::IoKind::Control) {
      request->Complete(ERROR_INVALID_FUNCTION);
    } else if (request->ControlCode() == IOCTL_BTH_GET_LOCAL_INFO) {
      // Capacity is checked before the radio is looked at, so a short buffer is reported as such
      // even when no radio is on.
      if (request->OutputCapacity() < sizeof(BTH_LOCAL_RADIO_INFO))
        request->Complete(ERROR_INSUFFICIENT_BUFFER);
      else
        AnswerLocalInfo(*request);
    } else if (request->ControlCode() == IOCTL_BTH_GET_RADIO_INFO) {
      if (request->OutputCapacity() < sizeof(BTH_RADIO_INFO))
        request->Complete(ERROR_INSUFFICIENT_BUFFER);
      else
        AnswerRemoteInfo(*request);
    } else {
      request->Complete(ERROR_INVALID_FUNCTION);
    }
  }
};

// A handle value is a radio handle while it still names the object it named when handed out.
struct HandedOut {
  HANDLE handle;
  // Weak, so that this record does not keep the object alive after its handle is closed.
  std::weak_ptr<kernel::KernelObject> object;
};
// Guards the list behind Handles(). It is not recursive, so code that holds it must not call
// IsRadioHandle or OpenRadioHandles.
std::mutex g_lock;
std::vector<HandedOut>& Handles() {
  static auto* handles = new std::vector<HandedOut>;  // outlives static destructors of hosts
  return *handles;
}

// Called with g_lock held. If a closed handle's value is given to a new file, the lookup finds a
// different object and the entry counts as closed. The test of now matters too: for a closed
// handle whose object is gone both sides are null and would compare equal.
bool StillOpen(const HandedOut& h) {
  const auto now = kernel::LookupHandle(h.handle);
  return now && now == h.object.lock();
}

}  // namespace

void RegisterRadioDevice() { file::RegisterDevice(kRadioDeviceName, std::make_shared<RadioDevice>()); }

DWORD OpenRadioHandle(HANDLE* radio) {
  const std::u16string path = std::u16string(u"\\\\.\\") + kRadioDeviceName;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  std::lock_guard<std::mutex> g(g_lock);
  auto& handles = Handles();
  // Closing a handle does not tell this list, so dead entries are dropped here, which keeps the
  // list from growing with every search.
  std::erase_if(handles, [](const HandedOut& o) { return !StillOpen(o); });
  // Appending at the end is what gives OpenRadioHandles its oldest-first order.
  handles.push_back({h, kernel::LookupHandle(h)});
  *radio = h;
  return ERROR_SUCCESS;
}

bool IsRadioHandle(HANDLE handle) {
  std::lock_guard<std::mutex> g(g_lock);
  for (const auto& h : Handles())
    if (h.handle == handle && StillOpen(h)) return true;
  return false;
}

// The result is a snapshot: the lock is released on return, so a listed handle may be closed
// before the caller uses it.
std::vector<HANDLE> OpenRadioHandles() {
  std::lock_guard<std::mutex> g(g_lock);
  std::vector<HANDLE> open;
  for (const auto& h : Handles())
    if (StillOpen(h)) open.push_back(h.handle);
  return open;
}

}  // namespace zel::bluetooth::detail
