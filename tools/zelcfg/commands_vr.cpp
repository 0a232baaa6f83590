// "vr ADDR on|off": the device's voice-recognition switch, then the stack's configuration
// reset; "vr train|cancel|hangup|done|back": one operation, then the status lines it brings.
#include <array>
#include <atomic>
#include <mutex>

#include "orvapiM/zel_vr_helper.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/config_session.h"

namespace zelcfg {
namespace {

using namespace orvapiM;

// How long the status lines of an operation may take to arrive, on the clock.
constexpr unsigned kStatusWaitMs = 500;

struct Operation {
  const char* name;
  ZEL_VR_OPERATIONS value;
};
constexpr std::array<Operation, 5> kOperations = {{{"train", ZEL_VR_TRAIN},
                                                   {"cancel", ZEL_VR_CANCEL},
                                                   {"hangup", ZEL_VR_HANGUP},
                                                   {"done", ZEL_VR_DONE},
                                                   {"back", ZEL_VR_BACK}}};
constexpr std::array<const char*, 3> kVrResultNames = {"ZEL_VR_SUCCESS", "ZEL_VR_OUTOFMEMORY",
                                                       "ZEL_VR_ERRORCONNECTINGTOSERVER"};

int RunOperation(CommandContext& context, ZEL_VR_OPERATIONS operation) {
  std::mutex lock;  // status lines come on the SDK's thread
  ZELVRHelper helper;
  const ZEL_VR_RETCODE result = helper.Initialize(
      [&](std::int32_t status, const std::u16string& text, const UserData&) {
        std::lock_guard<std::mutex> hold(lock);
        context.out << zel::text::FormatA("vr-status %d \"%s\"", status, zel::text::Utf16ToUtf8(text).c_str()) << "\n"
                    << std::flush;
      },
      UserData());
  {
    std::lock_guard<std::mutex> hold(lock);
    context.out << "initialize " << (result < kVrResultNames.size() ? kVrResultNames[result] : "?") << "\n";
  }
  if (result != ZEL_VR_SUCCESS) return kExitFailure;
  helper.PerformVROperation(operation);
  if (helper.m_dwExtendedError != 0)
    return Fail(context, kExitFailure, zel::text::FormatA("the stack refused, error 0x%08x", helper.m_dwExtendedError));
  PumpUntil([] { return false; }, kStatusWaitMs);
  helper.Uninitialize();
  return kExitOk;
}

int SwitchRecognition(CommandContext& context, const std::string& address, bool on) {
  std::atomic<bool> reset{false};  // outlives the object whose callback sets it
  int code = kExitOk;
  auto config = OpenConfig(context, address, &code);
  if (!config) return code;
  config->SetOnVRResetConfigCallback([&reset](const UserData&) { reset = true; });
  if (!(on ? config->EnableVRSkypeIntegration() : config->DisableVRSkypeIntegration()))
    return Fail(context, kExitFailure, zel::text::FormatA("not switched, error 0x%08x", config->m_dwExtendedError));
  context.out << "voice recognition " << (on ? "on" : "off") << "\n" << std::flush;
  if (!PumpUntil([&] { return reset.load(); })) return Fail(context, kExitFailure, "the stack did not reset its configuration");
  context.out << "config-reset\n";
  return kExitOk;
}

int RunVr(CommandContext& context) {
  const auto& args = context.args;
  if (args.size() == 1)
    for (const Operation& op : kOperations)
      if (args[0] == op.name) return RunOperation(context, op.value);
  bool on = false;
  if (args.size() == 2 && ParseOnOff(args[1], &on)) return SwitchRecognition(context, args[0], on);
  return Fail(context, kExitUsage, "'vr' takes ADDR on|off, or train|cancel|hangup|done|back (try 'zelcfg help')");
}

constexpr Command kVrCommands[] = {
    {"vr", "voice recognition of ADDR on|off; train|cancel|hangup|done|back runs one operation and shows its status",
     RunVr, true},
};

}  // namespace

std::span<const Command> VrCommands() { return kVrCommands; }

}  // namespace zelcfg
