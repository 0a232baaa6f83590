// The world's devices and radio turned into the records the Bluetooth API and its driver hand out.
#include "platform/bluetooth/world_records.h"

#include <cstring>

#include "platform/text/utf.h"
#include "sim/world.h"

namespace zel::bluetooth::detail {

// Returns a copy of the world's radio. Resetting it for a switched-off radio clears only that
// copy, and changes to the result do not reach the world; those go through UpdateRadio.
std::optional<sim::LocalRadio> ActiveRadio() {
  auto radio = sim::TheWorld().Radio();
  if (radio && !radio->poweredOn) radio.reset();
  return radio;
}

std::optional<sim::RemoteDevice> ClassicDevice(BTH_ADDR address) {
  auto device = sim::TheWorld().Device(address & sim::kAddressMask);
  // The lookup used the masked address, so an address with extra high bits could match a real
  // device. This check turns such a match into "not found".
  if ((address & ~sim::kAddressMask) != 0 || (device && device->lowEnergy)) device.reset();
  return device;
}

void FillDeviceInfo(const sim::RemoteDevice& device, BLUETOOTH_DEVICE_INFO* info) {
  // The caller's size has to be saved because the memset below wipes the whole record, so that
  // fields not filled here read as zero.
  const DWORD size = info->dwSize;
  std::memset(info, 0, sizeof *info);
  info->dwSize = size;
  info->Address.ullLong = device.address;
  info->ulClassofDevice = device.classOfDevice;
  info->fConnected = device.connected ? TRUE : FALSE;
  info->fRemembered = device.remembered ? TRUE : FALSE;
  info->fAuthenticated = device.paired ? TRUE : FALSE;
  CopyWideText(text::Utf8ToUtf16(device.name), info->szName, BLUETOOTH_MAX_NAME_SIZE);
}

ULONG DeviceFlags(const sim::RemoteDevice& device) {
  ULONG flags = BDIF_ADDRESS | (device.lowEnergy ? 0 : BDIF_COD) | (device.name.empty() ? 0 : BDIF_NAME);
  // Low-energy devices have their own pairing and remembered bits. A paired, named one gets
  // address, name and BDIF_LE_PAIRED, but neither BDIF_COD nor BDIF_PAIRED.
  if (device.paired) flags |= device.lowEnergy ? BDIF_LE_PAIRED : BDIF_PAIRED;
  if (device.remembered) flags |= device.lowEnergy ? BDIF_LE_PERSONAL : BDIF_PERSONAL;
  return flags;
}

BTH_DEVICE_INFO DriverDeviceInfo(const sim::RemoteDevice& device) {
  BTH_DEVICE_INFO info{};
  info.flags = DeviceFlags(device);
  info.address = device.address;
  // Kept at zero for low-energy devices, to agree with DeviceFlags leaving out BDIF_COD.
  info.classOfDevice = device.lowEnergy ? 0 : device.classOfDevice;
  CopyUtf8Text(device.name, info.name, sizeof info.name);
  return info;
}

// The short value fills the first field, so 0x110B becomes 0000110B-0000-1000-8000-00805F9B34FB.
GUID ServiceGuid(WORD uuid16) {
  return GUID{uuid16, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
}

void CopyWideText(std::u16string_view text, WCHAR* out, size_t count) {
  if (count == 0) return;
  size_t n = std::min(text.size(), count - 1);
  // Steps back when the cut falls after the first half of a pair. For a, b and one pair (four
  // units) with count 4, n starts at 3, the last kept unit is a high surrogate, and n drops to 2.
  // Text that fits whole is not touched.
  if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  std::memcpy(out, text.data(), n * sizeof(WCHAR));
  // Units after the NUL keep what they held before, so a caller that wants a clean tail zeroes the
  // record first.
  out[n] = 0;
}

void CopyUtf8Text(std::string_view text, CHAR* out, size_t count) {
  if (count == 0) return;
  // The loop below moves the cut back while it would land on a continuation byte. For the bytes 61
  // C3 A9 with count 3, n starts at 2, A9 moves it to 1, C3 stops it, and only 61 is copied.
  size_t n = std::min(text.size(), count - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

std::u16string WideField(const WCHAR* field, size_t count) {
  size_t n = 0;
  while (n < count && field[n] != 0) ++n;
  return std::u16string(field, n);
}

// A fault that is missing, false or holds another type, such as a number, counts as not set.
bool FaultIsSet(std::string_view name) {
  const auto fault = sim::TheWorld().Fault(name);
  return fault && std::holds_alternative<bool>(*fault) && std::get<bool>(*fault);
}

std::optional<std::int64_t> FaultNumber(std::string_view name) {
  const auto fault = sim::TheWorld().Fault(name);
  if (!fault || !std::holds_alternative<std::int64_t>(*fault)) return std::nullopt;
  return std::get<std::int64_t>(*fault);
}

std::string AddressText(BTH_ADDR address) { return sim::FormatAddress(address & sim::kAddressMask); }

}  // namespace zel::bluetooth::detail
