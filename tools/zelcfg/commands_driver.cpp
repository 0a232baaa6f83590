// "driver": the stack the package uses and what the kernel stack driver (or, on the Windows
// stack, the radio and the audio device) says about the local device. "inquiry [SECONDS]":
// the devices in range, through the stack in use.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "config/install_settings.h"
#include "platform/base/last_error.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/wait_codes.h"
#include "stack/btm_if.h"
#include "stack/btm_if_inquiry.h"
#include "stack/btm_if_local_device.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

constexpr int kDefaultInquirySeconds = 10;
constexpr int kMaxInquirySeconds = 61;  // 48 units of 1.28 s
constexpr int kExtraWaitSeconds = 5;

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*x", digits, value);
  return text;
}

std::string AddressText(const BYTE* a) {
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", a[0], a[1], a[2], a[3], a[4], a[5]);
  return text;
}

std::string BytesText(const BYTE* p, size_t n) {
  std::string text;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, i ? " %02x" : "%02x", p[i]);
    text += b;
  }
  return text;
}

std::string ClassText(const BYTE* c) { return Hex(static_cast<unsigned>(c[0] << 16 | c[1] << 8 | c[2]), 6); }

std::string AirCodingText(UINT8 coding) {
  std::string text;
  for (auto [bit, name] : {std::pair{1, "CVSD"}, std::pair{2, "A-law"}, std::pair{4, "u-law"}}) {
    if (!(coding & bit)) continue;
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text.empty() ? "-" : text;
}

int RunDriver(CommandContext& context) {
  if (!RequireNoArguments(context, "driver")) return kExitUsage;
  BTM_ResetCachedState();  // the installed stack as it is now
  const DWORD profilePack = GetProfilePack();
  TextTable table;
  if (profilePack != 0) {
    table.AddRow({"stack", "Windows (ProfilePack " + std::to_string(profilePack) + ")"});
    BYTE address[BD_ADDR_LEN] = {};
    const bool up = BTM_IsDeviceUp(address);
    table.AddRow({"state", up ? "up" : "down"});
    if (up) {
      table.AddRow({"address", AddressText(address)});
      table.AddRow({"features", BytesText(BTM_ReadLocalFeatures(), 8)});
      table.AddRow({"SCO mask", Hex(BTM_ReadScoPacketTypes(), 2)});
      table.AddRow({"air coding", AirCodingText(BTM_ReadAirCoding())});
    }
    table.Write(context.out);
    return kExitOk;
  }
  const HANDLE probe = btm_if_open_driver();
  if (probe == INVALID_HANDLE_VALUE) {
    return Fail(context, kExitFailure,
                "the stack driver cannot be opened (error " + std::to_string(GetLastError()) + ")");
  }
  CloseHandle(probe);
  btm_if_register(false);  // opens the driver and reads its version
  table.AddRow({"stack", "driver"});
  table.AddRow({"version", Hex(btm_if_driver_version(), 8)});
  const bool up = BTM_IsQntrDeviceUp();
  table.AddRow({"state", up ? "up" : "down"});
  if (up) {
    table.AddRow({"address", AddressText(BTM_ReadLocalDeviceAddress())});
    table.AddRow({"name", BTM_ReadLocalDeviceName()});
    table.AddRow({"class", ClassText(BTM_ReadLocalDeviceClass())});
    table.AddRow({"features", BytesText(BTM_ReadLocalFeatures(), 8)});
    table.AddRow({"SCO mask", Hex(BTM_ReadScoPacketTypes(), 2)});
    table.AddRow({"air coding", AirCodingText(BTM_ReadAirCoding())});
    tBTM_VERSION_INFO version{};
    if (BTM_ReadLocalVersion(&version) == BTM_IF_SUCCESS) {
      table.AddRow({"HCI version", std::to_string(version.hci_version) + " (revision " +
                                       Hex(version.hci_revision, 4) + ")"});
      table.AddRow({"LMP version", std::to_string(version.lmp_version) + " (subversion " +
                                       Hex(version.lmp_subversion, 4) + ")"});
      table.AddRow({"manufacturer", Hex(version.manufacturer, 4)});
    }
  }
  btm_if_shutdown();
  table.Write(context.out);
  return kExitOk;
}

// What the inquiry callbacks (on the reader or inquiry thread) hand the command.
struct InquiryResults {
  std::mutex lock;
  std::condition_variable changed;
  std::map<std::string, std::pair<std::string, std::string>> found;  // address -> class, name
  bool complete = false;
};

InquiryResults& Results() {
  static InquiryResults results;
  return results;
}

void OnResult(tBTM_INQ_RESULT* r, UINT8) {
  auto& results = Results();
  std::lock_guard<std::mutex> hold(results.lock);
  const std::string name(reinterpret_cast<const char*>(r->remote_name), r->name_len);
  auto& entry = results.found[AddressText(r->remote_bd_addr)];
  entry.first = ClassText(r->dev_class);
  if (!name.empty()) entry.second = name;
}

void OnComplete(void*) {
  auto& results = Results();
  {
    std::lock_guard<std::mutex> hold(results.lock);
    results.complete = true;
  }
  results.changed.notify_all();
}

bool ParseSeconds(const std::string& text, int* seconds) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *seconds = std::stoi(text);
  return *seconds >= 1 && *seconds <= kMaxInquirySeconds;
}

int RunInquiry(CommandContext& context) {
  int seconds = kDefaultInquirySeconds;
  if (context.args.size() > 1 || (context.args.size() == 1 && !ParseSeconds(context.args[0], &seconds)))
    return Fail(context, kExitUsage, "usage: zelcfg inquiry [SECONDS] (1 to 61)");
  BTM_ResetCachedState();
  auto& results = Results();
  {
    std::lock_guard<std::mutex> hold(results.lock);
    results.found.clear();
    results.complete = false;
  }
  const bool windows = btm_if_on_ms_stack();
  if (!windows) {
    const HANDLE probe = btm_if_open_driver();
    if (probe == INVALID_HANDLE_VALUE) {
      return Fail(context, kExitFailure,
                  "the stack driver cannot be opened (error " + std::to_string(GetLastError()) + ")");
    }
    CloseHandle(probe);
    if (!btm_if_register(true)) return Fail(context, kExitFailure, "the stack driver refused the registration");
  }
  BTM_RegisterInqResultsCallback(OnResult);
  tBTM_INQ_PARMS parms{};
  parms.bytes[BTM_INQ_DURATION_BYTE] = static_cast<UINT8>((seconds * 100 + 127) / 128);
  context.err << "inquiring for " << seconds << " s...\n";
  const UINT8 status = BTM_StartInquiry(&parms, nullptr, OnComplete);
  bool done = false;
  if (status == BTM_IF_SUCCESS || status == BTM_IF_CMD_STARTED) {
    if (windows) {
      done = BTM_WaitInquiryDone(static_cast<DWORD>((seconds + kExtraWaitSeconds) * 1000)) == WAIT_OBJECT_0;
    } else {
      std::unique_lock<std::mutex> hold(results.lock);
      done = results.changed.wait_for(hold, std::chrono::seconds(seconds + kExtraWaitSeconds),
                                      [&] { return results.complete; });
    }
  }
  BTM_RegisterInqResultsCallback(nullptr);
  if (!windows) btm_if_shutdown();
  if (status != BTM_IF_SUCCESS && status != BTM_IF_CMD_STARTED)
    return Fail(context, kExitFailure, "inquiry failed (status " + std::to_string(status) + ")");
  if (!done) return Fail(context, kExitFailure, "inquiry did not complete");

  std::lock_guard<std::mutex> hold(results.lock);
  TextTable table;
  table.AddRow({"ADDRESS", "CLASS", "NAME"});
  size_t unnamed = 0;
  for (const auto& [address, entry] : results.found) {
    table.AddRow({address, entry.first, entry.second.empty() ? "-" : entry.second});
    unnamed += entry.second.empty() ? 1 : 0;
  }
  table.Write(context.out);
  context.out << "inquiry complete: " << results.found.size() << " devices, " << unnamed << " without names\n";
  return kExitOk;
}

constexpr Command kDriverCommands[] = {
    {"driver", "the stack in use and the local device as its driver reports it", RunDriver, true},
    {"inquiry", "find the devices in range: [SECONDS] (1 to 61, default 10)", RunInquiry, true},
};

}  // namespace

std::span<const Command> DriverCommands() { return kDriverCommands; }

}  // namespace zelcfg
