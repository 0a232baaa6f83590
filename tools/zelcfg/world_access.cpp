// The tool's reads of the simulated world, turned into its own views.
#include "tools/zelcfg/world_access.h"

#include "sim/default_scenario.h"
#include "sim/scenario_loader.h"
#include "sim/world.h"

namespace zelcfg {

bool PrepareWorld(const std::optional<std::string>& scenarioPath, std::string* error) {
  sim::Scenario scenario = sim::DefaultScenario();
  if (scenarioPath) {
    const sim::LoadResult loaded = sim::LoadScenarioFile(*scenarioPath, &scenario);
    if (!loaded.ok) {
      *error = *scenarioPath + ": " + loaded.error;
      return false;
    }
  }
  sim::ResetWorld();
  if (!sim::TheWorld().Load(std::move(scenario))) {
    *error = scenarioPath.value_or("built-in scenario") + ": the world refused it";
    return false;
  }
  return true;
}

std::vector<DeviceView> ListDevices() {
  std::vector<DeviceView> views;
  for (const sim::RemoteDevice& d : sim::TheWorld().Devices()) {
    views.push_back({sim::FormatAddress(d.address), d.name, d.classOfDevice, d.paired,
                     d.connected});
  }
  return views;
}

std::optional<RadioView> ReadRadio() {
  const std::optional<sim::LocalRadio> r = sim::TheWorld().Radio();
  if (!r) return std::nullopt;
  return RadioView{sim::FormatAddress(r->address), r->name, r->classOfDevice, r->manufacturer,
                   r->hciVersion, r->hciRevision, r->lmpVersion, r->lmpSubversion,
                   r->poweredOn, r->discoverable, r->connectable};
}

}  // namespace zelcfg
