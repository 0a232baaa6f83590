// The two service stand-ins and their request log.
#include "package/services/package_services.h"

#include <mutex>

#include "platform/pipe/pipe.h"
#include "sim/world.h"

namespace zel::package {
namespace {

constexpr char kRadioSupportPipe[] = "\\\\.\\pipe\\ZelRSupportServicePipe";
constexpr char kInstallPipe[] = "\\\\.\\pipe\\142CDF96-10CC-483c-A516-3E9057526912";
constexpr size_t kReplyBytes = 400;
constexpr BYTE kRadioQuery = 2;
constexpr BYTE kRawRssi = 210;

// One lock guards both the log and the RSSI value, since pipe requests and the functions below may
// run on different threads.
struct Services {
  std::mutex lock;
  std::vector<ServiceRequest> log;
  BYTE rssi = 0;
};

Services& TheServices() {
  static Services services;
  return services;
}

// Takes and releases the lock by itself. std::mutex is not recursive, so a caller must not hold it
// already; Install therefore locks only after this has returned.
void Record(const char* pipe, const std::vector<BYTE>& bytes) {
  Services& s = TheServices();
  std::lock_guard<std::mutex> hold(s.lock);
  s.log.push_back({pipe, bytes});
}

std::vector<BYTE> RadioSupport(const std::vector<BYTE>& request) {
  Record(kRadioSupportPipe, request);
  // The reply has its full 400 bytes from the start, so an empty or unknown request is answered
  // with zeros.
  std::vector<BYTE> reply(kReplyBytes, 0);
  if (!request.empty() && request[0] == kRadioQuery) {
    const auto radio = sim::TheWorld().Radio();
    // A world without a radio answers 0, the same as a radio that is off.
    reply[0] = radio && radio->poweredOn ? 1 : 0;
  }
  return reply;
}

std::vector<BYTE> Install(const std::vector<BYTE>& request) {
  Record(kInstallPipe, request);
  std::vector<BYTE> reply(kReplyBytes, 0);
  if (!request.empty() && request[0] == kRawRssi) {
    Services& s = TheServices();
    std::lock_guard<std::mutex> hold(s.lock);
    reply[0] = 1;
    reply[1] = s.rssi;
  }
  return reply;
}

}  // namespace

void RegisterPackageServices() {
  {
    // The block ends the lock before the pipe servers are registered, because their handlers take
    // it too. The RSSI value survives a new registration; only the log is emptied.
    Services& s = TheServices();
    std::lock_guard<std::mutex> hold(s.lock);
    s.log.clear();
  }
  zel::pipe::RegisterPipeServer(kRadioSupportPipe, &RadioSupport);
  zel::pipe::RegisterPipeServer(kInstallPipe, &Install);
}

std::vector<ServiceRequest> ServiceRequests() {
  Services& s = TheServices();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.log;
}

void SetServiceRawRssi(BYTE rssi) {
  Services& s = TheServices();
  std::lock_guard<std::mutex> hold(s.lock);
  s.rssi = rssi;
}

}  // namespace zel::package
