// The L2CAP driver stand-in: checks each write request and hands its data to the HID host
// whose live link the channel handle names.
#include "platform/bluetooth/l2cap_driver.h"

#include <algorithm>
#include <mutex>
#include <variant>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/file/device_interface.h"
#include "platform/setupapi/device_nodes.h"
#include "sim/hid_host.h"
#include "sim/stack_server.h"
#include "sim/world.h"

namespace zel::bluetooth {
namespace {

std::uint64_t LittleEndian(const std::vector<BYTE>& bytes, size_t offset, size_t count) {
  std::uint64_t value = 0;
  for (size_t i = count; i-- > 0;) value = value << 8 | bytes[offset + i];
  return value;
}

class L2capDriver : public file::DeviceHandler {
 public:
  void Start(std::shared_ptr<file::IoRequest> request) override {
    if (request->Kind() != file::IoKind::Control || request->ControlCode() != IOCTL_ZELL2CAP_WRITE) {
      request->Complete(ERROR_INVALID_FUNCTION);
      return;
    }
    auto& world = sim::TheWorld();
    if (const auto fault = world.Fault(kL2capWriteErrorFault)) {
      if (const auto* error = std::get_if<std::int64_t>(&*fault); error && *error != 0) {
        request->Complete(static_cast<DWORD>(*error));
        return;
      }
    }
    if (const auto fault = world.Fault(kL2capWritePendingFault);
        fault && std::holds_alternative<bool>(*fault) && std::get<bool>(*fault)) {
      std::lock_guard<std::mutex> hold(m_lock);
      m_kept.push_back(std::move(request));
      return;
    }
    const std::vector<BYTE>& input = request->Input();
    if (input.size() < ZELL2CAP_WRITE_HEADER_BYTES ||
        LittleEndian(input, 8, 4) != input.size() - ZELL2CAP_WRITE_HEADER_BYTES) {
      request->Complete(ERROR_INVALID_PARAMETER);
      return;
    }
    const auto channel = static_cast<std::int64_t>(LittleEndian(input, 0, 8));
    const std::optional<sim::Address> host = sim::TheStackServer().HidHostOfChannel(channel);
    if (!host) {
      request->Complete(ERROR_INVALID_HANDLE);
      return;
    }
    sim::TheHidHostLog().Record(
        {*host, channel, std::vector<std::uint8_t>(input.begin() + ZELL2CAP_WRITE_HEADER_BYTES, input.end())});
    request->Complete(ERROR_SUCCESS);
  }

  void Cancelled(const file::IoRequest& request) override {
    std::lock_guard<std::mutex> hold(m_lock);
    std::erase_if(m_kept, [&](const std::shared_ptr<file::IoRequest>& r) { return r.get() == &request; });
  }

 private:
  std::mutex m_lock;
  std::vector<std::shared_ptr<file::IoRequest>> m_kept;  // pending writes, until cancelled
};

}  // namespace

void RegisterL2capDriver() {
  file::BindDeviceInterfaceClass(setupapi::GuidPathText(GUID_ZELL2CAP), std::make_shared<L2capDriver>());
}

}  // namespace zel::bluetooth
