// What happened in the world, as delivered to listeners after the change was made.
#pragma once

#include "sim/address.h"

namespace sim {

enum class WorldEventKind {
  DeviceAppeared,
  DeviceRemoved,
  DeviceConnected,
  DeviceDisconnected,
  RadioOff,
  RadioOn,
  PairingCompleted,
};

struct WorldEvent {
  WorldEventKind kind = WorldEventKind::DeviceAppeared;
  Address address = 0;  // the device's, or the local radio's for RadioOff/RadioOn
  bool pairingSucceeded = false;  // PairingCompleted only

  bool operator==(const WorldEvent&) const = default;
};

}  // namespace sim
