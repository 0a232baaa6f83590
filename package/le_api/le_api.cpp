// The low-energy library stand-in's GATT exports over the world's GATT servers: UUIDs must
// be 16-bit ones on the Bluetooth base, values at most ZEL_GATT_MAX_VALUE bytes.
#include "package/le_api/le_api.h"

#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/module/module_registry.h"
#include "sim/gatt_server.h"

namespace zel::package {
namespace {

// 0000xxxx-0000-1000-8000-00805F9B34FB
bool ShortUuid(const GUID* guid, std::uint16_t* out) {
  static constexpr BYTE kBaseTail[8] = {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
  if (guid == nullptr || (guid->Data1 >> 16) != 0 || guid->Data2 != 0 || guid->Data3 != 0x1000 ||
      std::memcmp(guid->Data4, kBaseTail, sizeof kBaseTail) != 0)
    return false;
  *out = static_cast<std::uint16_t>(guid->Data1);
  return true;
}

DWORD ZelGattRegister(const ULONGLONG* address, ULONGLONG* handle) {
  if (address == nullptr || handle == nullptr) return sim::kGattInvalidParameter;
  std::uint64_t registration = 0;
  const DWORD rc = sim::TheGattServer().Register(*address & sim::kAddressMask, &registration);
  if (rc == 0) *handle = registration;
  return rc;
}

DWORD ZelGattWriteCharacteristic(ULONGLONG handle, const ULONGLONG* address, const GUID* service,
                                 DWORD serviceInstance, const GUID* characteristic, DWORD characteristicInstance,
                                 DWORD flags, const ZEL_GATT_VALUE* value) {
  std::uint16_t svc = 0, chr = 0;
  if (address == nullptr || value == nullptr || !ShortUuid(service, &svc) || !ShortUuid(characteristic, &chr) ||
      value->usLength > ZEL_GATT_MAX_VALUE)
    return sim::kGattInvalidParameter;
  return sim::TheGattServer().Write(handle, *address & sim::kAddressMask, svc, chr,
                                    std::vector<std::uint8_t>(value->data, value->data + value->usLength),
                                    {serviceInstance, characteristicInstance, flags});
}

DWORD ZelGattReadCharacteristic(ULONGLONG handle, const ULONGLONG* address, const GUID* service, DWORD serviceInstance,
                                const GUID* characteristic, DWORD characteristicInstance, DWORD flags,
                                ZEL_GATT_VALUE* value) {
  std::uint16_t svc = 0, chr = 0;
  if (address == nullptr || value == nullptr || !ShortUuid(service, &svc) || !ShortUuid(characteristic, &chr))
    return sim::kGattInvalidParameter;
  std::vector<std::uint8_t> bytes;
  const DWORD rc = sim::TheGattServer().Read(handle, *address & sim::kAddressMask, svc, chr, &bytes,
                                             {serviceInstance, characteristicInstance, flags});
  if (rc != 0) return rc;
  if (bytes.size() > ZEL_GATT_MAX_VALUE) return sim::kGattInvalidParameter;
  value->usLength = static_cast<USHORT>(bytes.size());
  if (!bytes.empty()) std::memcpy(value->data, bytes.data(), bytes.size());
  return 0;
}

DWORD ZelGattDeregister(ULONGLONG handle) { return sim::TheGattServer().Deregister(handle); }

}  // namespace

void RegisterLeLibrary() {
  static_assert(std::is_same_v<decltype(&ZelGattRegister), PFN_ZelGattRegister>);
  static_assert(std::is_same_v<decltype(&ZelGattWriteCharacteristic), PFN_ZelGattWriteCharacteristic>);
  static_assert(std::is_same_v<decltype(&ZelGattReadCharacteristic), PFN_ZelGattReadCharacteristic>);
  static_assert(std::is_same_v<decltype(&ZelGattDeregister), PFN_ZelGattDeregister>);
  using zel::module::AsFarProc;
  zel::module::RegisterModule(ZEL_LE_LIBRARY_FILE,
                              {{ZEL_GATT_REGISTER_EXPORT, AsFarProc(&ZelGattRegister)},
                               {ZEL_GATT_WRITE_CHARACTERISTIC_EXPORT, AsFarProc(&ZelGattWriteCharacteristic)},
                               {ZEL_GATT_READ_CHARACTERISTIC_EXPORT, AsFarProc(&ZelGattReadCharacteristic)},
                               {ZEL_GATT_DEREGISTER_EXPORT, AsFarProc(&ZelGattDeregister)}});
}

void UnregisterLeLibrary() { zel::module::UnregisterModule(ZEL_LE_LIBRARY_FILE); }

}  // namespace zel::package
