// The built-in GATT server of a Find-Me tag.
#include "sim/gatt_description.h"

#include "sim/gatt_server.h"

namespace sim {

GattDescription FindMeTag(std::uint8_t batteryLevel) {
  GattDescription gatt;
  gatt.characteristics = {
      {kGattImmediateAlertService, kGattAlertLevel, true, {0}},
      {kGattLinkLossService, kGattAlertLevel, true, {0}},
      {kGattBatteryService, kGattBatteryLevel, false, {batteryLevel}},
  };
  return gatt;
}

}  // namespace sim
