// SDP parse throughput for a device with 20 services: records parsed per second straight from
// their attribute lists, and through a whole discovery over the Winsock stand-in (the driver
// search of the same device is in driver_search_bench.cpp, in the same run).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/stack/twenty_service_device.h"
#include "platform/winsock/winsock_inspection.h"
#include "sim/sdp_record.h"
#include "sim/world.h"
#include "stack/sdp_database.h"
#include "stack/sdp_discovery.h"
#include "stack/sdp_record_parser.h"

namespace {
using namespace sdp_bench;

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
  radio.address = kRadioAddress;
  world->SetRadio(radio);
  world->AddDevice(TwentyServiceDevice());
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
