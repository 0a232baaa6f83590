// SDP parse throughput for a device with 20 services: records parsed per second straight from
// their attribute lists, and through a whole discovery over the Winsock stand-in.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/winsock/winsock_inspection.h"
#include "sim/sdp_record.h"
#include "sim/world.h"
#include "stack/sdp_database.h"
#include "stack/sdp_discovery.h"
#include "stack/sdp_record_parser.h"

namespace {
// Twenty synthetic service records are parsed into a fixed 64 KB discovery database by two routes.
// One encodes them beforehand and passes each to save_attr_seq; the other attaches them to a
// simulated device and runs MsServiceDiscovery. Both take their attributes from Record and
// initialise the database again in each iteration, so results do not pile up in the block.
constexpr int kServices = 20;
constexpr UINT32 kDatabaseBytes = 64 * 1024;
constexpr BD_ADDR kDevice = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};

sim::SdpBytes Bytes(std::initializer_list<int> values) { return sim::SdpBytes(values.begin(), values.end()); }

// A typical record: handle, class list, L2CAP/RFCOMM channel, profile version, name.
sim::SdpAttributes Record(int index) {
  // This is the low byte of a 16-bit class: index 0 gives 0x1101 and index 19 gives 0x1114. The
  // discovery benchmark computes the same value for the service's uuid16.
  const auto uuid = static_cast<std::uint8_t>(0x01 + index);
  // RFCOMM channels run from 1 to 30, so the remainder keeps larger indexes in range: index 30
  // would return to channel 1.
  const auto channel = static_cast<std::uint8_t>(1 + index % 30);
  sim::SdpAttributes a;
  a[0x0000] = Bytes({0x0A, 0x00, 0x01, 0x00, uuid});
  a[0x0001] = Bytes({0x35, 0x06, 0x19, 0x11, uuid, 0x19, 0x12, 0x03});
  // 0x35 opens a sequence whose length is the next byte, so the lengths must follow any edit. Here
  // 0x0C is 12: five bytes for the L2CAP entry and seven for the RFCOMM entry with its channel.
  a[0x0004] = Bytes({0x35, 0x0C, 0x35, 0x03, 0x19, 0x01, 0x00, 0x35, 0x05, 0x19, 0x00, 0x03, 0x08, channel});
  a[0x0009] = Bytes({0x35, 0x08, 0x35, 0x06, 0x19, 0x11, uuid, 0x09, 0x01, 0x02});
  const std::string name = "Service number " + std::to_string(index);
  sim::SdpBytes& text = a[0x0100];
  // 0x25 marks a text string with a one-byte length, which limits the name to 255 bytes. "Service
  // number 19" takes 17.
  text.push_back(0x25);
  text.push_back(static_cast<std::uint8_t>(name.size()));
  for (char c : name) text.push_back(static_cast<std::uint8_t>(c));
  return a;
}

void BM_ParseRecordsOfTwentyServices(benchmark::State& state) {
  std::vector<sim::SdpBytes> records;
  for (int i = 0; i < kServices; ++i) records.push_back(sim::EncodeSdpRecord(Record(i)));
  std::vector<BYTE> block(kDatabaseBytes);
  // The database header lies at the start of the byte block, which must outlive every use of this
  // pointer.
  auto* p_db = reinterpret_cast<tSDP_DISCOVERY_DB*>(block.data());
  for (auto _ : state) {
    SDP_InitDiscoveryDb(p_db, kDatabaseBytes, 0, nullptr, 0, nullptr);
    tCONN_CB ccb{};
    std::memcpy(ccb.device_address, kDevice, BD_ADDR_LEN);
    ccb.p_db = p_db;
    for (const sim::SdpBytes& r : records) {
      if (save_attr_seq(&ccb, r.data(), r.data() + r.size()) == nullptr) state.SkipWithError("rejected");
    }
    benchmark::DoNotOptimize(p_db->p_first_rec);
  }
  state.SetItemsProcessed(state.iterations() * kServices);
}
BENCHMARK(BM_ParseRecordsOfTwentyServices);

void BM_DiscoverTwentyServicesOverWinsock(benchmark::State& state) {
  sim::ScopedWorld world;
  zel::winsock::ResetForTest();
  sim::LocalRadio radio;
  radio.address = 0x025A11C00001;
  world->SetRadio(radio);
  sim::RemoteDevice device;
  // This is the same address as kDevice, written as one integer; discovery asks for the device by
  // the byte form.
  device.address = 0x025A11C01001;
  for (int i = 0; i < kServices; ++i) {
    sim::Service s;
    s.uuid16 = static_cast<std::uint16_t>(0x1101 + i);
    s.sdpAttributes = Record(i);
    device.services.push_back(s);
  }
  world->AddDevice(device);
  std::vector<BYTE> block(kDatabaseBytes);
  auto* p_db = reinterpret_cast<tSDP_DISCOVERY_DB*>(block.data());
  const BOOL fromCache = static_cast<BOOL>(state.range(0));
  for (auto _ : state) {
    SDP_InitDiscoveryDb(p_db, kDatabaseBytes, 0, nullptr, 0, nullptr);
    if (!MsServiceDiscovery(kDevice, p_db, nullptr, fromCache)) state.SkipWithError("discovery failed");
  }
  state.SetItemsProcessed(state.iterations() * kServices);
  zel::winsock::ResetForTest();
}
BENCHMARK(BM_DiscoverTwentyServicesOverWinsock)->Arg(0)->Arg(1)->ArgName("fromCache");
}  // namespace

BENCHMARK_MAIN();
