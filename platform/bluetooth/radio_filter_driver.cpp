// The radio filter driver stand-in: answers the signal-strength request from the world and
// sets the world radio's scan mode and its keyboard simulation.
#include "platform/bluetooth/radio_filter_driver.h"

#include <mutex>
#include <set>
#include <variant>

#include "platform/base/win_error.h"
#include "platform/bluetooth/world_records.h"
#include "sim/world.h"

namespace zel::bluetooth {
namespace {

class RadioFilterDriver : public file::DeviceHandler {
 public:
  void Start(std::shared_ptr<file::IoRequest> request) override {
    if (request->Kind() == file::IoKind::Control && request->ControlCode() == IOCTL_ZELAMPFL_SET_SCAN_MODE) {
      SetScanMode(*request);
      return;
    }
    if (request->Kind() == file::IoKind::Control && request->ControlCode() == IOCTL_ZELAMPFL_SIMULATE_KEYBOARD) {
      SimulateKeyboard(*request);
      return;
    }
    if (request->Kind() != file::IoKind::Control || request->ControlCode() != IOCTL_ZELAMPFL_GET_RSSI) {
      request->Complete(ERROR_INVALID_FUNCTION);
      return;
    }
    const auto& input = request->Input();
    if (input.size() != 6) {
      request->Complete(ERROR_INVALID_PARAMETER);
      return;
    }
    if (request->OutputCapacity() < 1) {
      request->Complete(ERROR_INSUFFICIENT_BUFFER);
      return;
    }
    sim::Address address = 0;
    for (BYTE b : input) address = address << 8 | b;
    const auto device = sim::TheWorld().Device(address);
    if (!detail::ActiveRadio() || !device || !device->connected) {
      request->Complete(ERROR_DEVICE_NOT_CONNECTED);
      return;
    }
    const BYTE rssi = static_cast<BYTE>(device->rssi);
    request->Complete(ERROR_SUCCESS, std::span<const BYTE>(&rssi, 1));
  }

  void CloseInstance(std::uint64_t openId) override {
    bool last = false;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      last = m_keyboardOpens.erase(openId) > 0 && m_keyboardOpens.empty();
    }
    if (last) sim::TheWorld().UpdateRadio([](sim::LocalRadio& radio) { radio.keyboardSimulation = false; });
  }

 private:
  void SimulateKeyboard(file::IoRequest& request) {
    if (const auto fault = sim::TheWorld().Fault(kSimulateKeyboardFault)) {
      if (const auto* error = std::get_if<std::int64_t>(&*fault); error && *error != 0) {
        request.Complete(static_cast<DWORD>(*error));
        return;
      }
    }
    const bool changed = detail::ActiveRadio() &&
                         sim::TheWorld().UpdateRadio([](sim::LocalRadio& radio) { radio.keyboardSimulation = true; });
    if (!changed) {
      request.Complete(ERROR_DEVICE_NOT_CONNECTED);
      return;
    }
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_keyboardOpens.insert(request.OpenId());
    }
    request.Complete(ERROR_SUCCESS);
  }

  static void SetScanMode(file::IoRequest& request) {
    const auto& input = request.Input();
    // The two flags are bits 0 and 1, so the largest valid mode is 3 and the comparison rejects a
    // byte with any higher bit set. Mode 0 is valid and turns both scans off.
    if (input.size() != 1 || input[0] > (ZELAMPFL_SCAN_INQUIRY | ZELAMPFL_SCAN_PAGE)) {
      request.Complete(ERROR_INVALID_PARAMETER);
      return;
    }
    // Checked before the update, so a request that cannot receive its answer leaves the scan mode
    // unchanged.
    if (request.OutputCapacity() < 3) {
      request.Complete(ERROR_INSUFFICIENT_BUFFER);
      return;
    }
    const BYTE mode = input[0];
    // ActiveRadio is asked first, so a switched-off radio is not updated. The two flags are set
    // independently: mode 1 makes the radio discoverable but not connectable, a state
    // BluetoothEnableDiscovery refuses to create.
    const bool changed = detail::ActiveRadio() && sim::TheWorld().UpdateRadio([mode](sim::LocalRadio& radio) {
      radio.discoverable = (mode & ZELAMPFL_SCAN_INQUIRY) != 0;
      radio.connectable = (mode & ZELAMPFL_SCAN_PAGE) != 0;
    });
    if (!changed) {
      request.Complete(ERROR_DEVICE_NOT_CONNECTED);
      return;
    }
    const BYTE answer[3] = {mode, 0, 0};
    request.Complete(ERROR_SUCCESS, answer);
  }

  std::mutex m_lock;
  std::set<std::uint64_t> m_keyboardOpens;  // the opens that switched simulation on
};

}  // namespace

void RegisterRadioFilterDriver() {
  file::RegisterDevice(std::u16string_view(ZEL_RADIO_FILTER_DEVICE).substr(4), std::make_shared<RadioFilterDriver>());
}

}  // namespace zel::bluetooth
