// The Bluetooth API's call record, bounded so that a long-running host does not grow it forever.
#include <deque>
#include <mutex>

#include "platform/bluetooth/api_calls.h"
#include "platform/bluetooth/bluetooth_platform.h"

namespace zel::bluetooth {
namespace {
constexpr size_t kMaxRecordedCalls = 1000;

std::mutex g_lock;
std::deque<ApiCall>& Calls() {
  static auto* calls = new std::deque<ApiCall>;  // outlives static destructors of hosts
  return *calls;
}
}  // namespace

namespace detail {
void RecordCall(std::string_view function, std::string detail) {
  std::lock_guard<std::mutex> g(g_lock);
  auto& calls = Calls();
  if (calls.size() == kMaxRecordedCalls) calls.pop_front();
  calls.push_back({std::string(function), std::move(detail)});
}
}  // namespace detail

std::vector<ApiCall> ApiCalls() {
  std::lock_guard<std::mutex> g(g_lock);
  return {Calls().begin(), Calls().end()};
}

void ClearApiCalls() {
  std::lock_guard<std::mutex> g(g_lock);
  Calls().clear();
}

}  // namespace zel::bluetooth
