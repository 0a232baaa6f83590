// The package's kernel drivers as a scenario describes them: whether the stack driver and the
// audio driver are installed, the stack driver's version, the audio streams running, and the
// LMP feature bytes both report for the local radio.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

struct StackDriverDescription {
  bool present = true;
  std::uint32_t version = 0x10400;

  bool operator==(const StackDriverDescription&) const = default;
};

struct AudioDriverDescription {
  bool present = true;
  bool capture = false;  // a capture stream runs on the audio device
  bool render = false;   // a render stream runs

  bool operator==(const AudioDriverDescription&) const = default;
};

struct DriversDescription {
  StackDriverDescription stack;
  AudioDriverDescription audio;
  // LMP features in Bluetooth bit order (bit n is byte n / 8, bit n % 8): 3-slot and 5-slot
  // packets, encryption, role switch, hold, sniff, SCO with HV2 and HV3, u-law, A-law and CVSD,
  // power control, EV3, EV4 and EV5, AFH, EDR ACL and EDR eSCO at 2 and 3 Mb/s.
  std::array<std::uint8_t, 8> features = {0xBF, 0xFE, 0x8F, 0xFE, 0xDB, 0xFF, 0x7B, 0x87};

  bool operator==(const DriversDescription&) const = default;
};

}  // namespace sim
