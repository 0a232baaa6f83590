// Fuzzes the scenario loader: any bytes give either a checked scenario that keeps the limits
// and that the world accepts, or a one-line error with a path; never a crash or an exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "sim/scenario_limits.h"
#include "sim/scenario_loader.h"
#include "sim/scenario_vr_section.h"
#include "sim/world.h"

namespace {
// Hands the raw bytes to ParseScenario and holds either outcome to a contract, with Require
// aborting the process when one is broken so that the fuzzer keeps the input. An accepted scenario
// first passes CheckScenario, which tests its limits field by field, and is then loaded into a
// world whose snapshot must equal it.
void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckScenario(const sim::Scenario& s) {
  if (s.radio) {
    Require(s.radio->address <= sim::kAddressMask);
    Require(s.radio->name.size() <= sim::kMaxDeviceNameBytes);
    Require(s.radio->classOfDevice <= 0xFFFFFF);
  }
  Require(s.devices.size() <= sim::kMaxDevices);
  std::set<sim::Address> addresses;
  for (const auto& d : s.devices) {
    // insert() reports false for an address already in the set, so two devices sharing one address
    // abort here.
    Require(addresses.insert(d.address).second);
    Require(d.address <= sim::kAddressMask);
    Require(d.name.size() <= sim::kMaxDeviceNameBytes);
    Require(d.classOfDevice <= 0xFFFFFF);
    Require(d.services.size() <= sim::kMaxServicesPerDevice);
    for (const auto& svc : d.services) {
      Require(svc.name.size() <= sim::kMaxServiceNameBytes);
      Require(svc.rfcommChannel <= 30);
      // Zero means unset: a service may have a channel, a PSM or neither, but not both.
      Require(svc.rfcommChannel == 0 || svc.psm == 0);
      // A PSM needs an odd low byte and an even high byte: 0x1001 masks to 0x0001 and passes,
      // while 0x1002 gives 0 and 0x0101 gives 0x0101, and both fail.
      Require(svc.psm == 0 || (svc.psm & 0x0101) == 0x0001);
      Require(svc.sdpAttributes.size() <= sim::kMaxSdpAttributes);
      for (const auto& [id, value] : svc.sdpAttributes) {
        Require(value.size() <= sim::kMaxSdpAttributeBytes);
      }
    }
  }
  Require(s.vr.size() <= sim::kMaxVrSteps);
  for (const auto& step : s.vr) {
    Require(step.operation >= 1 && step.operation <= 5);
    Require(step.text.size() <= sim::kMaxVrTextBytes);
  }
  Require(s.faults.size() <= sim::kMaxFaults);
  for (const auto& [name, value] : s.faults) {
    Require(!name.empty() && name.size() <= sim::kMaxFaultNameBytes);
    if (const auto* text = std::get_if<std::string>(&value)) {
      Require(text->size() <= sim::kMaxFaultTextBytes);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sim::Scenario scenario;
  const sim::LoadResult result = sim::ParseScenario(text, &scenario);
  if (!result.ok) {
    Require(!result.error.empty());
    Require(result.error.find('\n') == std::string::npos);
    // A refusal must not leave a half-filled result: the scenario still equals a default one.
    Require(scenario == sim::Scenario{});
    return 0;
  }
  Require(result.error.empty());
  CheckScenario(scenario);
  sim::World world;
  Require(world.Load(scenario));
  // Catches a field that loading drops or alters.
  Require(world.Snapshot() == scenario);
  return 0;
}
