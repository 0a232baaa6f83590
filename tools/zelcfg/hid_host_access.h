// zelcfg's door to the world's HID hosts and the radio's keyboard simulation, beside
// world_access.h: what a host received is shown to the user after typing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelcfg {

struct HidReportView {
  std::string host;  // "00:11:22:33:44:55"
  std::vector<std::uint8_t> bytes;
};

// Every report the hosts received since the last Forget, oldest first.
std::vector<HidReportView> ReceivedHidReports();
void ForgetHidReports();
// Whether the radio simulates a keyboard (false without a radio).
bool RadioSimulatesKeyboard();

}  // namespace zelcfg
