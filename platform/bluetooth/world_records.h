// Internal to platform/bluetooth: the world's devices and radio as the API's records show them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/bluetooth/bluetooth_api.h"
#include "platform/bluetooth/bth_records.h"
#include "sim/local_radio.h"
#include "sim/remote_device.h"

namespace zel::bluetooth::detail {

// The radio that answers: present and switched on.
std::optional<sim::LocalRadio> ActiveRadio();
// A device the classic API knows (low-energy devices are not among them).
std::optional<sim::RemoteDevice> ClassicDevice(BTH_ADDR address);

// Fills every field but dwSize; the name is cut to 247 characters.
void FillDeviceInfo(const sim::RemoteDevice& device, BLUETOOTH_DEVICE_INFO* info);
// The radio driver's view of a device: flags, address, class and UTF-8 name.
BTH_DEVICE_INFO DriverDeviceInfo(const sim::RemoteDevice& device);
ULONG DeviceFlags(const sim::RemoteDevice& device);

// A 16-bit service class on the Bluetooth base UUID.
GUID ServiceGuid(WORD uuid16);

// UTF-16 text into count units with a NUL, never splitting a surrogate pair.
void CopyWideText(std::u16string_view text, WCHAR* out, size_t count);
// UTF-8 text into count bytes with a NUL, never splitting a character.
void CopyUtf8Text(std::string_view text, CHAR* out, size_t count);
// A NUL-terminated wide field of count units, read no further than that.
std::u16string WideField(const WCHAR* field, size_t count);

// The world's fault switches as the stand-ins consult them: a true switch, a number.
bool FaultIsSet(std::string_view name);
std::optional<std::int64_t> FaultNumber(std::string_view name);

// "00:11:22:33:44:55" for the call record.
std::string AddressText(BTH_ADDR address);

}  // namespace zel::bluetooth::detail
