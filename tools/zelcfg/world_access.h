// zelcfg's only door to the simulated world and the library below it. Commands see these
// views, not sim's or the library's types, so moving the tool onto the library's public
// interface later changes this file pair alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelcfg {

// Sets up a fresh world from the scenario file, or the built-in scenario when there is none,
// and the machine's Bluetooth platform on it. On failure *error is "<file>: <what is wrong>".
bool PrepareWorld(const std::optional<std::string>& scenarioPath, std::string* error);

struct DeviceView {
  std::string address;  // "00:11:22:33:44:55"
  std::string name;     // UTF-8
  std::uint32_t classOfDevice = 0;
  bool lowEnergy = false;
  bool connected = false;
};

struct RadioView {
  std::string address;
  std::string name;
  std::uint32_t classOfDevice = 0;
  std::uint16_t manufacturer = 0;
  std::uint8_t hciVersion = 0;
  std::uint16_t hciRevision = 0;
  std::uint8_t lmpVersion = 0;
  std::uint16_t lmpSubversion = 0;
  bool poweredOn = false;
  bool discoverable = false;
  bool connectable = false;
};

// The paired devices as the stack adapter walks them: low-energy ones first, then classic.
std::vector<DeviceView> ListDevices();
std::optional<RadioView> ReadRadio();  // empty when the machine has no radio

}  // namespace zelcfg
