// The dialer's reply parser over the replies of one query, and over a 6,000-byte flood that
// runs into the parser's limits.
#include <benchmark/benchmark.h>

#include <string>

#include "dialup/dialer.h"

namespace {

const std::string kQueryReplies =
    "AT\r\r\nOK\r\n"
    "AT+COPS?\r\r\n+COPS: 0,0,\"vodafone NL\"\r\n\r\nOK\r\n"
    "AT+COPS=3,2\r\r\nOK\r\n"
    "AT+COPS?\r\r\n+COPS: 0,2,\"20404\",2\r\n\r\nOK\r\n"
    "AT+CGDCONT=?\r\r\n+CGDCONT: (1-3),\"IP\",,,(0-2),(0-4)\r\n\r\nOK\r\n";

void Parse(benchmark::State& state, const std::string& bytes) {
  CDialer dialer;
  for (auto _ : state) {
    dialer.ResetParser();
    for (char c : bytes) dialer.FireChar(c);
    benchmark::DoNotOptimize(dialer.WaitAnswer(0));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_QueryReplies(benchmark::State& state) { Parse(state, kQueryReplies); }

void BM_Flood(benchmark::State& state) {
  std::string flood = "AT\r\r\n";
  while (flood.size() < 6000) flood += "+FLOOD 0123456789012345678901234567890\r\n";
  Parse(state, flood + "\r\nOK\r\n");
}

BENCHMARK(BM_QueryReplies);
BENCHMARK(BM_Flood);

}  // namespace

BENCHMARK_MAIN();
