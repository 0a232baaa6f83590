// The HID host log and the radio's keyboard switch, as views.
#include "tools/zelcfg/hid_host_access.h"

#include "sim/hid_host.h"
#include "sim/world.h"

namespace zelcfg {

std::vector<HidReportView> ReceivedHidReports() {
  std::vector<HidReportView> views;
  for (const auto& report : sim::TheHidHostLog().Reports()) views.push_back({sim::FormatAddress(report.host), report.bytes});
  return views;
}

void ForgetHidReports() { sim::TheHidHostLog().Clear(); }

bool RadioSimulatesKeyboard() {
  const auto radio = sim::TheWorld().Radio();
  return radio && radio->keyboardSimulation;
}

}  // namespace zelcfg
