// Devices and records for a lookup. The world is read outside the state's lock while the
// scripted delay runs; the caches are read and written under it.
#include "platform/winsock/lookup_sources.h"

#include <variant>

#include "platform/kernel/clock.h"
#include "platform/winsock/winsock_faults.h"
#include "sim/sdp_record.h"
#include "sim/world.h"

namespace zel::winsock {
namespace {
// Asking the radio takes the scripted time, if any.
void RadioDelay() {
  const std::optional<sim::FaultValue> delay = sim::TheWorld().Fault(kFaultLookupDelayMs);
  const auto* ms = delay ? std::get_if<std::int64_t>(&*delay) : nullptr;
  // A missing, non-integer, zero or negative value means no wait. The cap stays one below
  // INFINITE, which would make Sleep wait forever; 5000000000 becomes 4294967294.
  if (ms && *ms > 0) Sleep(static_cast<DWORD>(std::min<std::int64_t>(*ms, INFINITE - 1)));
}

// Treats a radio that is switched off like an absent one, so both gatherers fail with
// WSASERVICE_NOT_FOUND in either case.
std::optional<sim::LocalRadio> WorkingRadio() {
  std::optional<sim::LocalRadio> radio = sim::TheWorld().Radio();
  if (radio && !radio->poweredOn) radio.reset();
  return radio;
}

// Writes the integer fields most significant byte first, whatever the machine's byte order: Data1
// 0x00001101 becomes 00 00 11 01. A plain memcpy of the GUID would reverse those fields on a
// little-endian machine.
sim::SdpUuid128 UuidOfGuid(const GUID& g) {
  sim::SdpUuid128 u{};
  for (int i = 0; i < 4; ++i) u[i] = static_cast<std::uint8_t>(g.Data1 >> (24 - 8 * i));
  u[4] = static_cast<std::uint8_t>(g.Data2 >> 8);
  u[5] = static_cast<std::uint8_t>(g.Data2);
  u[6] = static_cast<std::uint8_t>(g.Data3 >> 8);
  u[7] = static_cast<std::uint8_t>(g.Data3);
  for (int i = 0; i < 8; ++i) u[8 + i] = g.Data4[i];
  return u;
}

DWORD OutputFlags(const sim::RemoteDevice& d) {
  DWORD flags = 0;
  if (d.connected) flags |= BTHNS_RESULT_DEVICE_CONNECTED;
  if (d.remembered) flags |= BTHNS_RESULT_DEVICE_REMEMBERED;
  if (d.paired) flags |= BTHNS_RESULT_DEVICE_AUTHENTICATED;
  return flags;
}

// The records the device serves: one per service that has any attributes.
std::vector<sim::SdpAttributes> RecordsOf(const sim::RemoteDevice& device) {
  std::vector<sim::SdpAttributes> records;
  for (const sim::Service& s : device.services) {
    if (!s.sdpAttributes.empty()) records.push_back(s.sdpAttributes);
  }
  return records;
}
}  // namespace

int GatherDevices(DWORD controlFlags, LookupObject& lookup) {
  const std::optional<sim::LocalRadio> radio = WorkingRadio();
  if (!radio) return WSASERVICE_NOT_FOUND;
  lookup.radioAddress = radio->address;
  const bool inquiry = (controlFlags & LUP_FLUSHCACHE) != 0;
  if (inquiry) RadioDelay();
  // Read after the delay, so the list shows the world as it is when the inquiry ends.
  const std::vector<sim::RemoteDevice> devices = sim::TheWorld().Devices();
  WinsockState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  for (const sim::RemoteDevice& d : devices) {
    if (d.lowEnergy) continue;  // an inquiry finds classic devices only
    // Inserted before the test below, so an inquiry lists each classic device. The address stays
    // in the set, which lets later lookups without the flush flag list the device too.
    if (inquiry) state.inquired.insert(d.address);
    if (!(d.paired || d.remembered || state.inquired.contains(d.address))) continue;
    lookup.deviceResults.push_back({d.address, d.name, d.classOfDevice, OutputFlags(d)});
  }
  // Finding no devices still counts as success, unlike GatherRecords, which fails when nothing
  // matches.
  return 0;
}

int GatherRecords(const GUID& serviceClass, BTH_ADDR device, DWORD controlFlags, LookupObject& lookup) {
  // Checked before the cache, so even cached records are not served while the radio is off.
  if (!WorkingRadio()) return WSASERVICE_NOT_FOUND;
  WinsockState& state = State();
  std::vector<sim::SdpAttributes> records;
  bool cached = false;
  if ((controlFlags & LUP_FLUSHCACHE) == 0) {
    // This lock ends with the block. The mutex is taken again below, and holding it through
    // RadioDelay would stall the other users of the state.
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.sdpCache.find(device);
    if (it != state.sdpCache.end()) {
      records = it->second;
      cached = true;
    }
  }
  if (!cached) {
    RadioDelay();
    const std::optional<sim::RemoteDevice> remote = sim::TheWorld().Device(device);
    // Returns before the cache is touched, so a failed request leaves an older entry in place.
    if (!remote || remote->lowEnergy) return WSASERVICE_NOT_FOUND;
    records = RecordsOf(*remote);
    std::lock_guard<std::mutex> lock(state.mutex);
    // Caches the whole list before filtering, so a later lookup for another service class can use
    // it. An empty list is cached as well and counts as an answer.
    state.sdpCache[device] = records;
  }
  const sim::SdpUuid128 uuid = UuidOfGuid(serviceClass);
  for (const sim::SdpAttributes& r : records) {
    if (sim::SdpAttributesContainUuid(r, uuid)) lookup.records.push_back(sim::EncodeSdpRecord(r));
  }
  return lookup.records.empty() ? WSASERVICE_NOT_FOUND : 0;
}

}  // namespace zel::winsock
