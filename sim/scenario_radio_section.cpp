// The "radio" section: the local radio's identity, versions and switches.
#include "sim/scenario_limits.h"
#include "sim/scenario_sections.h"

namespace sim {

// Fills a LocalRadio from one JSON object in which only the address is required. The result goes
// to *out as the last step, so after a failure the caller's optional is as it was, and an empty
// one still means no radio.
bool ReadRadioSection(const Json& value, const std::string& path, ReadProblem& problem,
                      std::optional<LocalRadio>* out) {
  ObjectReader r(value, path, problem);
  LocalRadio radio;
  r.BluetoothAddress("address", Presence::Required, &radio.address);
  r.String("name", Presence::Optional, kMaxDeviceNameBytes, &radio.name);
  // The class of device is a 24-bit number, hence the bound.
  r.Unsigned("class", Presence::Optional, &radio.classOfDevice, 0xFFFFFFu);
  r.Unsigned("manufacturer", Presence::Optional, &radio.manufacturer);
  r.Unsigned("hciVersion", Presence::Optional, &radio.hciVersion);
  r.Unsigned("hciRevision", Presence::Optional, &radio.hciRevision);
  r.Unsigned("lmpVersion", Presence::Optional, &radio.lmpVersion);
  r.Unsigned("lmpSubversion", Presence::Optional, &radio.lmpSubversion);
  r.Bool("poweredOn", &radio.poweredOn);
  r.Bool("discoverable", &radio.discoverable);
  r.Bool("connectable", &radio.connectable);
  // The one test for all the reads above, whose own results are not looked at.
  if (!r.RejectUnknownMembers()) return false;
  *out = std::move(radio);
  return true;
}

}  // namespace sim
