// How zelcfg words device facts: class of device, core versions, yes/no.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelcfg {

// The major device class (bits 8-12) as a short word: "computer", "phone", "audio/video", ...
std::string_view MajorClassName(std::uint32_t classOfDevice);
// "0x5a020c phone"
std::string ClassOfDeviceText(std::uint32_t classOfDevice);
// An HCI or LMP version number as "8 (core 4.2)"; numbers past the known ones say "unknown".
std::string CoreVersionText(std::uint8_t version);
// "0x0123": four hex digits, as 16-bit identifiers are usually shown.
std::string Hex16Text(std::uint16_t value);
std::string_view YesNo(bool value);

}  // namespace zelcfg
